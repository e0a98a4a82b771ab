// The filter lock under the deterministic scheduler: every interleaving of
// its level and mark operations with a few preemptions, so that a lock that
// lets two in under some interleaving fails on every run, not only when the
// machine happens to interleave the workers that way.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "al_salir.h"
#include "peterson2n.h"
#include "planificador.h"
#include "vector_atomico.h"

namespace {

using apoyo::planificador;

// The program's vector type, over atomics that the scheduler sees.
using vector_planificado = rt::vector_atomico<apoyo::atomico<std::int32_t>>;

// The lock's vectors over n slots, fresh for every run.
struct cerrojo {
  explicit cerrojo(std::int32_t n) : n(n), niveles(n), marcas(n) {}
  std::int32_t n;
  vector_planificado niveles, marcas;
};

// Slot s takes its turns: enter, hand over inside, leave, as a worker's pass
// does (also when a cut run unwinds it).
void turnos(cerrojo& c, std::int32_t s, int vueltas) {
  for (int v = 0; v < vueltas; ++v) {
    peterson2n::entrar(s, c.n, c.niveles, c.marcas);
    rt::al_salir dejar([&] { peterson2n::salir(s, c.niveles); });
    planificador::seccion_critica();
  }
}

struct caso {
  std::string nombre;
  std::int32_t n;                  // slots of the lock
  std::vector<std::int32_t> hilos;  // the slot of each thread
  int expulsiones;
  long pasos;
  int vueltas;  // per thread
};
void PrintTo(const caso& k, std::ostream* os) { *os << k.nombre; }

class Calendarios : public testing::TestWithParam<caso> {};

// Every thread of the case under every schedule: never two inside, every
// operation seq_cst, and in some schedule all finish all their turns.
TEST_P(Calendarios, NuncaDejaADosDentroYCadaOperacionEsSeqCst) {
  const caso k = GetParam();
  std::unique_ptr<cerrojo> c;
  // A test of the wait at one slot is three loads; a scan passes at most the
  // other n - 2 slots before it waits at the last: after 3 (n - 1) loads in a
  // row a waiting thread only repeats itself.
  const planificador::resultado r = planificador::explorar(
      {static_cast<int>(k.hilos.size()), k.expulsiones, k.pasos, 3 * (k.n - 1)},
      [&] { c = std::make_unique<cerrojo>(k.n); },
      [&](int i) { turnos(*c, k.hilos[static_cast<std::size_t>(i)], k.vueltas); });

  EXPECT_TRUE(apoyo::cerrojo_correcto(r));
  RecordProperty("corridas", static_cast<int>(r.corridas));
}

// A level whose mark is stored before the level lets two threads in after
// two preemptions over two slots and after three over three. Three threads
// contend too, with fewer preemptions to keep the count of schedules down.
INSTANTIATE_TEST_SUITE_P(
    Peterson2n, Calendarios,
    testing::Values(caso{"DosHuecos", 2, {1, 2}, 3, 40, 1},
                    caso{"DosHuecosDosVueltas", 2, {1, 2}, 2, 60, 2},
                    caso{"TresHuecosDosHilos", 3, {1, 3}, 3, 80, 1},
                    caso{"TresHuecosTresHilos", 3, {1, 2, 3}, 2, 90, 1}),
    [](const testing::TestParamInfo<caso>& i) { return i.param.nombre; });

// A slot alone never waits, whichever it is and however many slots.
TEST(Peterson2nSolo, CadaHuecoSoloEntraSinEsperar) {
  for (std::int32_t n : {1, 2, 3})
    for (std::int32_t s = 1; s <= n; ++s) {
      std::unique_ptr<cerrojo> c;
      const planificador::resultado r = planificador::explorar(
          {1, 0, 200}, [&] { c = std::make_unique<cerrojo>(n); }, [&](int) { turnos(*c, s, 3); });
      EXPECT_EQ(r.completas, 1) << "slot " << s << " of " << n << " alone waited at the lock";
      EXPECT_EQ(r.ordenes_debiles, 0) << r.una_orden_debil;
    }
}

}  // namespace
