// The two-task lock under the deterministic scheduler: every interleaving of
// its flag and turn operations with a few preemptions, so that a lock that
// lets two in under some interleaving fails on every run, not only when the
// machine happens to interleave the two tasks that way.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "al_salir.h"
#include "peterson2p.h"
#include "planificador.h"

namespace {

using apoyo::planificador;

// The lock's variables, fresh for every run: estp[1], estp[2] and ultp,
// which starts at 1 as the program's does.
struct cerrojo {
  apoyo::atomico<bool> estp[3];
  apoyo::atomico<std::int32_t> ultp{1};
};

// Task yo takes its turns: enter, hand over inside, leave, as a producer's
// pass does (also when a cut run unwinds it).
void turnos(cerrojo& c, std::int32_t yo, int vueltas) {
  for (int v = 0; v < vueltas; ++v) {
    peterson2p::entrar(yo, c.estp[yo], c.estp[3 - yo], c.ultp);
    rt::al_salir dejar([&] { peterson2p::salir(c.estp[yo]); });
    planificador::seccion_critica();
  }
}

struct caso {
  std::string nombre;
  int expulsiones;
  long pasos;
  int vueltas;  // per task
};
void PrintTo(const caso& k, std::ostream* os) { *os << k.nombre; }

class Calendarios : public testing::TestWithParam<caso> {};

// Both tasks under every schedule: never both inside, every operation
// seq_cst, and in some schedule both finish all their turns.
TEST_P(Calendarios, NuncaDejaADosDentroYCadaOperacionEsSeqCst) {
  const caso k = GetParam();
  std::unique_ptr<cerrojo> c;
  // A test of the wait is two loads, and the first one comes right after a
  // store: after two loads in a row a waiting task only repeats itself.
  const planificador::resultado r = planificador::explorar(
      {2, k.expulsiones, k.pasos, 2}, [&] { c = std::make_unique<cerrojo>(); },
      [&](int i) { turnos(*c, i + 1, k.vueltas); });

  EXPECT_TRUE(apoyo::cerrojo_correcto(r));
  RecordProperty("corridas", static_cast<int>(r.corridas));
  RecordProperty("cortadas", static_cast<int>(r.cortadas));
}

// A turn stored before the flag lets both in after one preemption.
INSTANTIATE_TEST_SUITE_P(Peterson2p, Calendarios,
                         testing::Values(caso{"UnaVueltaTresExpulsiones", 3, 40, 1},
                                         caso{"DosVueltasDosExpulsiones", 2, 60, 2}),
                         [](const testing::TestParamInfo<caso>& i) { return i.param.nombre; });

// A task alone never waits: each of its turns passes the wait at once.
TEST(Peterson2pSolo, CadaTareaSolaEntraSinEsperar) {
  for (std::int32_t yo : {1, 2}) {
    std::unique_ptr<cerrojo> c;
    const planificador::resultado r = planificador::explorar(
        {1, 0, 100}, [&] { c = std::make_unique<cerrojo>(); }, [&](int) { turnos(*c, yo, 3); });
    EXPECT_EQ(r.corridas, 1) << yo;
    EXPECT_EQ(r.completas, 1) << "task " << yo << " alone waited at the lock";
    EXPECT_EQ(r.ordenes_debiles, 0) << r.una_orden_debil;
  }
}

}  // namespace
