// iniciar as the program calls it, over the program's own p1 and p2: each is
// held for good at its seeding, the first step of its run, so neither
// reaches the lock, and the tests drive the two objects from their own
// thread. p1 and p2 can be started only once in a process, so the suite
// calls iniciar once for all its tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "aparcamiento.h"
#include "detalle/vida.h"
#include "falsos.h"
#include "peterson2p.h"
#include "peterson2p_prueba.h"

namespace {

using namespace std::chrono_literals;

// What a task found at its seeding.
struct vista {
  peterson2p::c::cola* cola;
  bool estp1, estp2;
  std::int32_t ultp;
};


class Iniciar : public testing::Test {
 protected:
  // Made with new and never freed, the clock installed for good: the held
  // tasks stay inside it.
  static void SetUpTestSuite() {
    reloj = new apoyo::reloj_falso;
    retenidos = new apoyo::aparcamiento<vista>;
    // Each task notes what it finds at its seeding, then is held for good.
    reloj->al_leer = [] {
      retenidos->aparcar({peterson2p::cola, peterson2p::estp1.load(), peterson2p::estp2.load(),
                          peterson2p::ultp.load()});
    };
    new rt::usar_reloj(*reloj);
    const std::vector<rt::tarea*> antes = rt::detalle::tareas_arrancadas();
    peterson2p::cola = nullptr;
    peterson2p::iniciar();
    tareas = new std::vector<rt::tarea*>;
    for (rt::tarea* t : rt::detalle::tareas_arrancadas())
      if (std::find(antes.begin(), antes.end(), t) == antes.end()) tareas->push_back(t);
  }

  static inline apoyo::reloj_falso* reloj = nullptr;
  static inline apoyo::aparcamiento<vista>* retenidos = nullptr;
  static inline std::vector<rt::tarea*>* tareas = nullptr;  // started by iniciar, in order

  apoyo::consola_falsa consola;

 private:
  rt::usar_consola uso_consola_{consola};
};

// The queue is made first; then p1 is started, then p2, by those names, and
// each finds at its first step the empty queue and the lock at rest.
TEST_F(Iniciar, HaceLaColaYArrancaP1YLuegoP2) {
  ASSERT_EQ(tareas->size(), 2u);
  EXPECT_EQ((*tareas)[0], &peterson2p::p1) << "p1 is started first";
  EXPECT_EQ((*tareas)[1], &peterson2p::p2);
  EXPECT_EQ(peterson2p::p1.id, 1);
  EXPECT_EQ(peterson2p::p2.id, 2);
  EXPECT_EQ(peterson2p::p1.nombre(), "p1");
  EXPECT_EQ(peterson2p::p2.nombre(), "p2");

  ASSERT_TRUE(retenidos->esperar(2));
  ASSERT_NE(peterson2p::cola, nullptr);
  for (const vista& v : retenidos->notas()) {
    EXPECT_EQ(v.cola, peterson2p::cola) << "the queue made before either task starts";
    EXPECT_FALSE(v.estp1);
    EXPECT_FALSE(v.estp2);
    EXPECT_EQ(v.ultp, 1);
  }
}

// p1 and p2 as iniciar leaves them, driven from this thread: each pauses 1
// to 5 s, every value drawn and nothing else, and numbers its items from its
// own base.
TEST_F(Iniciar, P1YP2PausanDeUnoACincoSegundos) {
  ASSERT_TRUE(retenidos->esperar(2));
  constexpr int pasadas = 200;
  const std::size_t antes = reloj->pausas().size();
  for (int i = 0; i < pasadas; ++i) peterson2p::p1.ciclo();
  for (int i = 0; i < pasadas; ++i) peterson2p::p2.ciclo();

  const std::vector<std::int32_t> todas = reloj->pausas();
  ASSERT_EQ(todas.size(), antes + 2 * pasadas);
  const auto de_p1 = todas.begin() + static_cast<std::ptrdiff_t>(antes);
  const std::set<std::int32_t> pausas_p1(de_p1, de_p1 + pasadas);
  const std::set<std::int32_t> pausas_p2(de_p1 + pasadas, todas.end());
  EXPECT_EQ(pausas_p1, (std::set<std::int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(pausas_p2, (std::set<std::int32_t>{1, 2, 3, 4, 5}));

  const std::vector<std::int32_t> items = prueba::items_de(consola.piezas());
  ASSERT_EQ(items.size(), 2u * pasadas);
  EXPECT_EQ(items.front(), 1001);
  EXPECT_EQ(items[pasadas], 2001);
  EXPECT_FALSE(peterson2p::estp1.load());
  EXPECT_FALSE(peterson2p::estp2.load());
}

}  // namespace
