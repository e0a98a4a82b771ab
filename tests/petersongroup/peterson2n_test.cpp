// The filter lock and the workers' turns, driven from the test's own threads
// with pauses that return at once.
#include "peterson2n.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "esperar.h"
#include "falsos.h"

namespace {

namespace p = peterson2n;

using apoyo::hasta;

// Runs each body on a thread of its own and returns when all have ended, so the caller can then
// read plain variables that they wrote. A body must not let an exception out: leaving a
// std::thread that way ends the program.
void en_paralelo(const std::vector<std::function<void()>>& cuerpos) {
  std::vector<std::thread> hilos;
  for (const auto& c : cuerpos) hilos.emplace_back(c);
  for (auto& h : hilos) h.join();
}

// The level slot s has climbed to: 0 when it is out of the lock, the number of slots when it is
// inside.
std::int32_t nivel(std::int32_t s) { return (*p::vestprocesos)[s].load(); }
// The slot that was last to arrive at level l, which is the one that has to wait there while
// another is as high or higher.
std::int32_t marca(std::int32_t l) { return (*p::vultprocesos)[l].load(); }

// The module set up for a mix, with the fake clock and console in place.
class Modulo : public ::testing::Test {
 protected:
  void montar(std::int32_t productores, std::int32_t consumidores) {
    p::iniciaestado(productores, consumidores);
  }

  // The fakes are declared before the guards that install them. Members are destroyed in reverse
  // order, so the guards go while the fakes still exist.
  apoyo::reloj_falso reloj;
  apoyo::consola_falsa consola;
  rt::usar_reloj uso_reloj{reloj};
  rt::usar_consola uso_consola{consola};
};

// --- Set-up -----------------------------------------------------------------

struct cuentas {
  std::int32_t p, c;            // as answered
  std::int32_t numproduc, numconsum;  // as kept
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter of a case;
// without it a failure would print raw bytes.
void PrintTo(const cuentas& k, std::ostream* os) { *os << k.p << " y " << k.c; }

class Estado : public Modulo, public ::testing::WithParamInterface<cuentas> {};

TEST_P(Estado, LosVectoresTienenUnNivelPorTrabajadorYEmpiezanACero) {
  const cuentas k = GetParam();
  montar(k.p, k.c);
  EXPECT_EQ(p::numproduc, k.numproduc);
  EXPECT_EQ(p::numconsum, k.numconsum);
  ASSERT_NE(p::cola, nullptr);
  EXPECT_TRUE(p::c::esvacia(p::cola));
  // There are as many levels as slots, so both vectors have the same length. The case {2, -1} is
  // kept as 2 and 0 and gives entries 1 to 2; {0, 0} gives none, and the loop over entries does
  // not run.
  for (p::vector* v : {p::vestprocesos, p::vultprocesos}) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ultimo(), k.numproduc + k.numconsum);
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

struct ocupacion {
  std::atomic<int> dentro{0};
  std::atomic<int> maximo{0};
  void entra() {
    int ahora = ++dentro;
    int m = maximo.load();
    // A failed exchange reloads m with the current maximum, so the loop ends when this count is
    // stored or another at least as high is there. With ahora = 2 and m = 1, if another thread
    // stores 3 first, m becomes 3 and nothing is written.
    while (ahora > m && !maximo.compare_exchange_weak(m, ahora)) {
    }
  }
  void sale() { --dentro; }
};

// Every slot of the mix competes on a thread of its own; the plain counter
// is guarded by the lock alone.
struct mezcla {
  std::int32_t productores, consumidores, vueltas;
};

void PrintTo(const mezcla& m, std::ostream* os) {
  *os << m.productores << "+" << m.consumidores << " x " << m.vueltas;
}

class Exclusion : public Modulo, public ::testing::WithParamInterface<mezcla> {};

TEST_P(Exclusion, NuncaHayDosDentroDelCerrojo) {
  const mezcla m = GetParam();
  montar(m.productores, m.consumidores);
  const std::int32_t n = m.productores + m.consumidores;
  ocupacion ocupa;
  long cuenta = 0;
  // Atomic because two threads could count here at once if the lock ever let both in.
  std::atomic<int> nivel_mal{0};
  std::vector<std::function<void()>> cuerpos;
  for (std::int32_t s = 1; s <= n; ++s)
    cuerpos.push_back([&, s] {
      for (std::int32_t i = 0; i < m.vueltas; ++i) {
        p::entrar(s);
        ocupa.entra();
        // The holder has climbed through all n levels, not n - 1, so its own level reads n while
        // it is inside.
        if (nivel(s) != n) ++nivel_mal;
        ++cuenta;
        ocupa.sale();
        p::salir(s);
      }
    });
  en_paralelo(cuerpos);
  EXPECT_EQ(ocupa.maximo.load(), 1);
  EXPECT_EQ(nivel_mal.load(), 0);
  // An increment lost to an overlap would leave the count short: 1+1 workers with 20000 rounds
  // must give 40000, and 3+3 with 2000 must give 12000.
  EXPECT_EQ(cuenta, long{n} * m.vueltas);
  for (std::int32_t s = 1; s <= n; ++s) EXPECT_EQ(nivel(s), 0) << s;
}

INSTANTIATE_TEST_SUITE_P(Mezclas, Exclusion,
                         ::testing::Values(mezcla{1, 1, 20000}, mezcla{3, 3, 2000},
                                           mezcla{1, 4, 2000}));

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
    pr.turno();
    // An item is 1000 times the producer's number plus a counter that goes from 999 to 0. Turn 999
    // gives 2999, turn 1000 gives 2000 and turn 1001 gives 2001; going on to 3000 would read as an
    // item of producer 3.
    std::int32_t item = i <= 999 ? 2000 + i : i == 1000 ? 2000 : 2001;
    items.push_back(item);
    esperado.insert(esperado.end(), {"    Producido: ", std::to_string(item), "\n"});
  }
  EXPECT_EQ(consola.piezas(), esperado);
  auto pausas = reloj.pausas();
  ASSERT_EQ(pausas.size(), 1001u);
  for (std::int32_t s : pausas) EXPECT_TRUE(s == 1 || s == 2) << s;
  for (std::int32_t item : items) {
    // Stops the test before extraer is called on an empty queue.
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
  // A turn on an empty queue has to come back at once, with no line and no pause: no other thread
  // is there to add an item.
  co.turno();
  EXPECT_TRUE(consola.piezas().empty());
  EXPECT_TRUE(reloj.pausas().empty());

  p::c::insertar(p::cola, 1001);
  p::c::insertar(p::cola, 2001);
  // Starts at -1, a value no level has, so the check below also fails if the pause never happened.
  std::atomic<std::int32_t> nivel_en_pausa{-1};
  reloj.al_pausar = [&](std::int32_t) { nivel_en_pausa = nivel(3); };  // its slot is P + 1
  co.turno();
  co.turno();
  // Two items for three turns: the last finds the queue empty again, which is why two lines and
  // two pauses are expected.
  co.turno();
  EXPECT_EQ(nivel_en_pausa.load(), 3);
  EXPECT_EQ(consola.piezas(), (std::vector<std::string>{"Consumidor ", "1", " : ", "1001", "\n",
                                                        "Consumidor ", "1", " : ", "2001", "\n"}));
  EXPECT_EQ(reloj.pausas().size(), 2u);
  EXPECT_TRUE(p::c::esvacia(p::cola));
  EXPECT_EQ(nivel(3), 0);
}

TEST_F(Modulo, UnTurnoQueFallaDejaElCerrojo) {
  montar(1, 1);
  p::productor pr(1);
  pr.preparar();
  // A line is written with the lock held, so throwing at its first piece makes the turn fail
  // inside. The level must still be back at 0 once the exception has come out.
  consola.al_escribir = [](std::string_view) { throw std::runtime_error("salida cerrada"); };
  EXPECT_THROW(pr.turno(), std::runtime_error);
  EXPECT_EQ(nivel(1), 0);
  consola.al_escribir = nullptr;
  p::entrar(2);  // would spin for good if the producer still held the lock
  p::salir(2);
}

// Three producers and three consumers take many turns at once. The console
// record shows the order of the lines, each written inside the lock: no line
// mixes with another, no two workers are between pause and line end at once,
// and the consumers take the items in the order they were produced.
TEST_F(Modulo, ProductoresYConsumidoresSeTurnanYLaColaEsFifo) {
  constexpr std::int32_t productores = 3, consumidores = 3, vueltas = 800;
  montar(productores, consumidores);
  ocupacion ocupa;
  // Each line has one pause before it and one line end, so entering at the pause and leaving at
  // "\n" balance. A turn that finds the queue empty does neither.
  reloj.al_pausar = [&](std::int32_t) { ocupa.entra(); };
  consola.al_escribir = [&](std::string_view t) {
    if (t == "\n") ocupa.sale();
  };
  // The bodies keep raw pointers to the workers. Each worker is a heap object of its own, so it
  // stays put while the vector grows, and it lives on until en_paralelo has joined the threads.
  std::vector<std::unique_ptr<p::productor>> prs;
  std::vector<std::unique_ptr<p::consumidor>> cos;
  std::vector<std::function<void()>> cuerpos;
  for (std::int32_t i = 1; i <= productores; ++i) {
    prs.push_back(std::make_unique<p::productor>(i));
    cuerpos.push_back([pr = prs.back().get()] {
      pr->preparar();
      for (std::int32_t v = 0; v < vueltas; ++v) pr->turno();
    });
  }
  for (std::int32_t j = 1; j <= consumidores; ++j) {
    cos.push_back(std::make_unique<p::consumidor>(j));
    cuerpos.push_back([co = cos.back().get()] {
      co->preparar();
      for (std::int32_t v = 0; v < vueltas; ++v) co->turno();
    });
  }
  en_paralelo(cuerpos);
  EXPECT_EQ(ocupa.maximo.load(), 1);

  std::vector<std::string> piezas = consola.piezas();
  std::vector<std::int32_t> producidos, consumidos;
  std::vector<std::int32_t> contador(productores + 1, 0);
  std::vector<int> por_consumidor(consumidores + 1, 0);
  for (std::size_t i = 0; i < piezas.size();) {
    if (piezas[i] == "    Producido: ") {
      // Checked before the pieces after the heading are read, so a record cut short fails here
      // instead of being read past its end.
      ASSERT_LE(i + 3, piezas.size());
      ASSERT_EQ(piezas[i + 2], "\n") << i;
      std::int32_t item = std::stoi(piezas[i + 1]);
      // Item 2017 is number 17 of producer 2: the division gives the producer and the remainder
      // its counter.
      std::int32_t k = item / 1000;
      ASSERT_TRUE(k >= 1 && k <= productores) << item;
      // Follows the producer's own count, 999 back to 0. With 800 turns each it stops at 800, so
      // the wrap is not reached here.
      contador[k] = contador[k] <= 998 ? contador[k] + 1 : 0;
      EXPECT_EQ(item % 1000, contador[k]) << "producer " << k << " counts up";
      producidos.push_back(item);
      i += 3;
    } else {
      ASSERT_EQ(piezas[i], "Consumidor ") << i;
      ASSERT_LE(i + 5, piezas.size());
      ASSERT_EQ(piezas[i + 2], " : ");
      ASSERT_EQ(piezas[i + 4], "\n");
      int id = std::stoi(piezas[i + 1]);
      ASSERT_TRUE(id >= 1 && id <= consumidores) << id;
      ++por_consumidor[id];
      std::int32_t item = std::stoi(piezas[i + 3]);
      ASSERT_LT(consumidos.size(), producidos.size()) << "consumed before produced: " << item;
      // The consumers share one queue, so the next item taken by any of them must be the oldest
      // one not yet taken. The size of consumidos is its place in producidos.
      EXPECT_EQ(item, producidos[consumidos.size()]) << "out of order";
      consumidos.push_back(item);
      i += 5;
    }
  }
  // Producers make an item on every turn, 3 * 800 = 2400 in all. Consumers may take fewer, since a
  // turn on an empty queue still uses up one of their 800.
  EXPECT_EQ(producidos.size(), std::size_t{productores} * vueltas);
  EXPECT_EQ(reloj.pausas().size(), producidos.size() + consumidos.size());
  EXPECT_EQ(p::cola->cuenta, static_cast<std::int32_t>(producidos.size() - consumidos.size()));
  // What was not consumed must still be queued, in the order it was produced.
  for (std::size_t i = consumidos.size(); i < producidos.size(); ++i) {
    std::int32_t x = 0;
    p::c::extraer(p::cola, x);
    EXPECT_EQ(x, producidos[i]);
  }
  // If every consumer turn had met an empty queue, the order checks above would have passed
  // without comparing anything.
  EXPECT_GT(consumidos.size(), 0u);
}

}  // namespace
