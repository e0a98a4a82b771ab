// The filter lock's set-up, a lock entered alone or waited for, and single
// turns of the workers, driven from the test's own threads with pauses that
// return at once.
#include "peterson2n.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "esperar.h"
#include "peterson2n_prueba.h"

namespace {

using namespace prueba;

using apoyo::hasta;

// --- Set-up -----------------------------------------------------------------

class Estado : public Modulo, public ::testing::WithParamInterface<cuentas> {};

TEST_P(Estado, LosVectoresTienenUnNivelPorTrabajadorYEmpiezanACero) {
  const cuentas k = GetParam();
  montar(k.p, k.c);
  EXPECT_EQ(p::numproduc, k.productores);
  EXPECT_EQ(p::numconsum, k.consumidores);
  ASSERT_NE(p::cola, nullptr);
  EXPECT_TRUE(p::c::esvacia(p::cola));
  for (p::vector* v : {p::vestprocesos, p::vultprocesos}) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ultimo(), k.productores + k.consumidores);
    for (std::int32_t i = 1; i <= v->ultimo(); ++i) EXPECT_EQ((*v)[i].load(), 0) << i;
  }
}

// A negative count is no worker of that kind and takes no slot from the other.
INSTANTIATE_TEST_SUITE_P(Cuentas, Estado,
                         ::testing::Values(cuentas{0, 0, 0, 0}, cuentas{3, 3, 3, 3},
                                           cuentas{-3, 0, 0, 0}, cuentas{0, -2, 0, 0},
                                           cuentas{2, -1, 2, 0}, cuentas{-1, 3, 0, 3},
                                           cuentas{-5, -5, 0, 0}));

TEST_F(Modulo, IniciavectorptPoneACeroTodoElVectorYLoDevuelve) {
  p::vector v(4);
  // Filled with something other than zero, so that the zeros found later can only come from
  // iniciavectorpt.
  for (std::int32_t i = 1; i <= 4; ++i) v[i].store(7);
  EXPECT_EQ(p::iniciavectorpt(&v), &v);
  for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(v[i].load(), 0);
}

TEST_F(Modulo, UnosVectoresFueraDelRangoDeTreintaYDosBitsNoSeIntentan) {
  // The sum 2147483647 + 1 does not fit in std::int32_t, so the set-up must refuse it instead of
  // sizing the vectors from an overflowed count.
  constexpr std::int32_t mayor = std::numeric_limits<std::int32_t>::max();
  EXPECT_THROW(montar(mayor, 1), std::bad_alloc);
}

// --- The lock ---------------------------------------------------------------

// One slot holds the lock; another, started then, climbs to level 1, stays
// there and gets in only once the first has left.
struct espera {
  std::int32_t productores, consumidores, dentro, fuera;
};

void PrintTo(const espera& e, std::ostream* os) {
  *os << e.productores << "+" << e.consumidores << " dentro " << e.dentro << " fuera " << e.fuera;
}

class Retenido : public Modulo, public ::testing::WithParamInterface<espera> {};

TEST_P(Retenido, QuienLlegaEsperaEnElPrimerNivelHastaQueElOtroSale) {
  const espera e = GetParam();
  montar(e.productores, e.consumidores);
  // Taken on the test's own thread before the other one starts, so who is inside is settled and
  // not a race.
  p::entrar(e.dentro);
  std::atomic<bool> ha_entrado{false};
  std::thread otro([&] {
    p::entrar(e.fuera);
    ha_entrado = true;
    p::salir(e.fuera);
  });
  // The level and the mark are separate stores, and only with both in place is the slot held at
  // level 1. This is an EXPECT because an early return would destroy a thread that is still
  // joinable, which ends the program.
  EXPECT_TRUE(hasta([&] { return nivel(e.fuera) == 1 && marca(1) == e.fuera; }));
  // Not a matter of timing: the holder is at a higher level and no third slot comes to take over
  // the mark, so the wait cannot end yet.
  EXPECT_FALSE(ha_entrado.load());
  EXPECT_EQ(nivel(e.dentro), e.productores + e.consumidores);
  // Must come before the join; the other thread would otherwise spin for a lock that this one
  // still holds.
  p::salir(e.dentro);
  otro.join();
  EXPECT_TRUE(ha_entrado.load());
  EXPECT_EQ(nivel(e.fuera), 0);
}

// Producers take the first slots and consumers the ones after them. With 3+3, slot 5 is consumer 2
// and waits on no one while producer 2 stays out; in the last case producer 1 is inside and
// consumer 3 outside.
INSTANTIATE_TEST_SUITE_P(Parejas, Retenido,
                         ::testing::Values(espera{1, 1, 1, 2},  // the producer inside
                                           espera{1, 1, 2, 1},  // the consumer inside
                                           espera{3, 3, 5, 2}, espera{3, 3, 1, 6}));

struct solo {
  std::int32_t productores, consumidores;
};

void PrintTo(const solo& m, std::ostream* os) { *os << m.productores << " y " << m.consumidores; }

class Solo : public Modulo, public ::testing::WithParamInterface<solo> {};

TEST_P(Solo, UnTrabajadorSoloPasaSinEsperar) {
  montar(GetParam().productores, GetParam().consumidores);
  // With a single worker level 1 is also the last one, so reaching it means being inside. Going
  // round again shows that salir leaves the slot fit for another entry.
  for (int i = 0; i < 3; ++i) {
    p::entrar(1);  // would spin for good on any wait: no one else can free it
    EXPECT_EQ(nivel(1), 1);
    EXPECT_EQ(marca(1), 1);
    p::salir(1);
    EXPECT_EQ(nivel(1), 0);
  }
}

// In {1, -4} the negative count adds no worker and takes none away, so there is still one slot and
// not a sum of -3.
INSTANTIATE_TEST_SUITE_P(Uno, Solo, ::testing::Values(solo{1, 0}, solo{0, 1}, solo{1, -4}));

// --- The workers' turns -----------------------------------------------------

TEST_F(Modulo, UnProductorNumeraSusItemsYLosGuardaEnOrden) {
  montar(2, 0);  // producer 2 alone at work: slot 1 stays out
  p::productor pr(2);
  pr.preparar();
  std::vector<std::string> esperado;
  std::vector<std::int32_t> items;
  for (std::int32_t i = 1; i <= 1001; ++i) {
    pr.ciclo();
    std::int32_t item = i <= 999 ? 2000 + i : i == 1000 ? 2000 : 2001;
    items.push_back(item);
    esperado.insert(esperado.end(), {"    Producido: ", std::to_string(item), "\n"});
  }
  EXPECT_EQ(consola.piezas(), esperado);
  auto pausas = reloj.pausas();
  ASSERT_EQ(pausas.size(), 1001u);
  for (std::int32_t s : pausas) EXPECT_TRUE(s == 1 || s == 2) << s;
  for (std::int32_t item : items) {
    ASSERT_FALSE(p::c::esvacia(p::cola));
    std::int32_t x = 0;
    p::c::extraer(p::cola, x);
    EXPECT_EQ(x, item);
  }
  EXPECT_TRUE(p::c::esvacia(p::cola));
  EXPECT_EQ(nivel(2), 0);
}

TEST_F(Modulo, UnConsumidorEscribeSuNumeroYNoSuHuecoYCallaConLaColaVacia) {
  montar(2, 1);
  p::consumidor co(1);
  co.preparar();
  co.ciclo();
  EXPECT_TRUE(consola.piezas().empty());
  EXPECT_TRUE(reloj.pausas().empty());

  p::c::insertar(p::cola, 1001);
  p::c::insertar(p::cola, 2001);
  std::atomic<std::int32_t> nivel_en_pausa{-1};
  reloj.al_pausar = [&](std::int32_t) { nivel_en_pausa = nivel(3); };  // its slot is P + 1
  co.ciclo();
  co.ciclo();
  co.ciclo();
  EXPECT_EQ(nivel_en_pausa.load(), 3);
  EXPECT_EQ(consola.piezas(), (std::vector<std::string>{"Consumidor ", "1", " : ", "1001", "\n",
                                                        "Consumidor ", "1", " : ", "2001", "\n"}));
  EXPECT_EQ(reloj.pausas().size(), 2u);
  EXPECT_TRUE(p::c::esvacia(p::cola));
  EXPECT_EQ(nivel(3), 0);
}

// The steps of a pass in their order, inside the lock: a producer pauses
// before it writes anything and appends only after its line; a consumer takes
// the item out before it pauses and writes only after the pause. Seen at each
// pause (pieces written so far, items queued, the worker's level) and at each
// line end (items queued), over three passes of one worker of a 1 + 1 mix.
struct en_pausa {
  std::size_t piezas;
  std::int32_t cuenta, nivel;
  bool operator==(const en_pausa&) const = default;
};
void PrintTo(const en_pausa& e, std::ostream* os) {
  *os << "{piezas " << e.piezas << ", cuenta " << e.cuenta << ", nivel " << e.nivel << "}";
}

struct pasada {
  std::string nombre;
  bool consumidor;  // else the producer
  std::vector<en_pausa> pausas;
  std::vector<std::int32_t> cuenta_en_fin_de_linea;
};
void PrintTo(const pasada& k, std::ostream* os) { *os << k.nombre; }

class Pasadas : public Modulo, public ::testing::WithParamInterface<pasada> {};

TEST_P(Pasadas, PausaLineaYColaEnSuOrdenDentroDelCerrojo) {
  const pasada k = GetParam();
  montar(1, 1);  // the producer owns slot 1, the consumer slot 2; inside, a level is 2
  const std::int32_t hueco = k.consumidor ? 2 : 1;
  std::vector<en_pausa> pausas;
  std::vector<std::int32_t> cuentas;  // both written by this thread only
  reloj.al_pausar = [&](std::int32_t) {
    pausas.push_back({consola.piezas().size(), p::cola->cuenta, nivel(hueco)});
  };
  consola.al_escribir = [&](std::string_view t) {
    if (t == "\n") cuentas.push_back(p::cola->cuenta);
  };
  if (k.consumidor) {
    for (std::int32_t item : {1001, 1002, 1003}) p::c::insertar(p::cola, item);
    p::consumidor co(1);
    co.preparar();
    for (int i = 0; i < 3; ++i) co.ciclo();
  } else {
    p::productor pr(1);
    pr.preparar();
    for (int i = 0; i < 3; ++i) pr.ciclo();
  }
  EXPECT_EQ(pausas, k.pausas);
  EXPECT_EQ(cuentas, k.cuenta_en_fin_de_linea);
  EXPECT_EQ(nivel(hueco), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Trabajadores, Pasadas,
    ::testing::Values(
        // Three pieces a line; the item goes in after its line.
        pasada{"Productor", false, {{0, 0, 2}, {3, 1, 2}, {6, 2, 2}}, {0, 1, 2}},
        // Five pieces a line; the item is out before the pause.
        pasada{"Consumidor", true, {{0, 2, 2}, {5, 1, 2}, {10, 0, 2}}, {2, 1, 0}}),
    [](const ::testing::TestParamInfo<pasada>& i) { return i.param.nombre; });

TEST_F(Modulo, UnTurnoQueFallaDejaElCerrojo) {
  montar(1, 1);
  p::productor pr(1);
  pr.preparar();
  consola.al_escribir = [](std::string_view) { throw std::runtime_error("salida cerrada"); };
  EXPECT_THROW(pr.ciclo(), std::runtime_error);
  EXPECT_EQ(nivel(1), 0);
  consola.al_escribir = nullptr;
  p::entrar(2);  // would spin for good if the producer still held the lock
  p::salir(2);
}

}  // namespace
