// The two-task lock under load, from two threads that stand in for p1 and p2
// and are the only ones that spin.
//
// The turn counts keep a free machine busy for well under a second. Where the
// two threads must share one processor, every handover waits for the
// scheduler to preempt the spinning one, so each task also stops at a time
// limit well inside the test's timeout; every check holds for what has run.
#include "peterson2p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <latch>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "peterson2p_prueba.h"

namespace {

using namespace std::chrono_literals;
using prueba::c;
using prueba::item_numero;
using prueba::items_de;
using prueba::Peterson2p;

class plazo {
 public:
  bool vencido() const { return std::chrono::steady_clock::now() >= fin_; }

 private:
  std::chrono::steady_clock::time_point fin_ = std::chrono::steady_clock::now() + 20s;
};

// The bare lock, as fast as it can turn: never two inside at once, and the
// plain counter that it guards loses no update. Between turns each task does
// a varying little work, so that the two also arrive at the lock together
// and not only in the lockstep that steady contention falls into.
TEST_F(Peterson2p, ElCerrojoNuncaDejaADosDentro) {
  constexpr int vueltas = 100'000;
  std::atomic<int> dentro{0};
  std::atomic<int> choques{0};
  std::int64_t cuenta = 0;        // guarded by the lock under test
  std::int32_t ultima_tarea = 0;  // guarded by the lock under test
  int relevos = 0;                // guarded by the lock under test
  int hechas[3] = {0, 0, 0};      // each written by its own task only
  const plazo limite;
  std::latch salida(2);
  auto tarea = [&](std::int32_t yo) {
    volatile int trabajo = 0;
    salida.arrive_and_wait();
    for (int i = 0; i < vueltas && !limite.vencido(); ++i) {
      peterson2p::entrar(yo);
      if (dentro.fetch_add(1) != 0) choques.fetch_add(1);
      ++cuenta;
      if (ultima_tarea != yo) ++relevos;
      ultima_tarea = yo;
      dentro.fetch_sub(1);
      peterson2p::salir(yo);
      ++hechas[yo];
      for (int k = 0; k < i % 97; ++k) trabajo = trabajo + k;
    }
  };
  std::thread t1(tarea, 1), t2(tarea, 2);
  t1.join();
  t2.join();

  EXPECT_EQ(choques.load(), 0);
  EXPECT_EQ(cuenta, hechas[1] + hechas[2]);
  EXPECT_GT(hechas[1], 0);
  EXPECT_GT(hechas[2], 0);
  EXPECT_FALSE(peterson2p::estp1.load());
  EXPECT_FALSE(peterson2p::estp2.load());
  RecordProperty("vueltas", static_cast<int>(cuenta));
  RecordProperty("relevos", relevos);
}

// Whole turns of two producers. The fake pause either returns at once or,
// standing in for a critical section longer than the other task takes to
// ask again, returns only once the other task waits at the lock: it has
// raised its flag and then written ultp after this task did. Only then does
// the lock owe strict alternation: the task that leaves asks again at once,
// writes ultp last and gives way to the one already waiting.
struct modo {
  std::string nombre;
  bool hasta_que_el_otro_espere;
  int turnos;  // per task
};
void PrintTo(const modo& m, std::ostream* os) { *os << m.nombre; }

class Turnos : public Peterson2p, public testing::WithParamInterface<modo> {};

thread_local std::int32_t tarea_del_hilo = 0;

TEST_P(Turnos, UnoDentroCadaVezYLaColaLlevaCadaLinea) {
  const modo m = GetParam();
  std::atomic<int> dentro{0};
  std::atomic<int> choques{0};     // a section begun or ended with another inside
  std::atomic<int> descuadres{0};  // a section begun with cuenta not matching the lines
  std::atomic<int> lineas{0};
  std::atomic<bool> acabada[3] = {};
  // Each written by its own task only.
  std::vector<std::int32_t> pausas[3];
  int hechos[3] = {0, 0, 0};
  int lineas_al_acabar[3] = {0, 0, 0};

  reloj.al_pausar = [&](std::int32_t s) {  // the first step inside the section
    const std::int32_t yo = tarea_del_hilo;
    if (dentro.fetch_add(1) != 0) choques.fetch_add(1);
    if (peterson2p::cola->cuenta != lineas.load()) descuadres.fetch_add(1);
    pausas[yo].push_back(s);
    if (m.hasta_que_el_otro_espere) {
      const std::int32_t otro = 3 - yo;
      while (peterson2p::ultp.load() != otro && !acabada[otro].load()) std::this_thread::yield();
    }
  };
  consola.al_escribir = [&](std::string_view p) {
    if (p != "\n") return;
    lineas.fetch_add(1);
    if (dentro.fetch_sub(1) != 1) choques.fetch_add(1);
  };

  const plazo limite;
  std::latch salida(2);
  auto tarea = [&](std::int32_t yo) {
    tarea_del_hilo = yo;
    peterson2p::productor p(yo);
    p.preparar();
    p.sembrar();
    salida.arrive_and_wait();
    for (; hechos[yo] < m.turnos && !limite.vencido(); ++hechos[yo]) p.ciclo();
    lineas_al_acabar[yo] = lineas.load();
    acabada[yo].store(true);
  };
  std::thread t1(tarea, 1), t2(tarea, 2);
  t1.join();
  t2.join();

  EXPECT_EQ(choques.load(), 0);
  EXPECT_EQ(descuadres.load(), 0);
  EXPECT_FALSE(peterson2p::estp1.load());
  EXPECT_FALSE(peterson2p::estp2.load());
  EXPECT_GT(hechos[1], 0);
  EXPECT_GT(hechos[2], 0);

  const std::vector<std::int32_t> items = items_de(consola.piezas());
  ASSERT_EQ(items.size(), static_cast<std::size_t>(hechos[1] + hechos[2]));
  EXPECT_EQ(peterson2p::cola->cuenta, hechos[1] + hechos[2]);
  EXPECT_EQ(prueba::contenido(peterson2p::cola), items);

  std::int32_t vistos[3] = {0, 0, 0};
  int relevos = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::int32_t yo = items[i] / 1000;
    ASSERT_TRUE(yo == 1 || yo == 2) << items[i];
    ASSERT_EQ(items[i], item_numero(yo, ++vistos[yo])) << "line " << i;
    if (i > 0 && yo != items[i - 1] / 1000) ++relevos;
  }
  RecordProperty("lineas", static_cast<int>(items.size()));
  RecordProperty("relevos", relevos);

  if (m.hasta_que_el_otro_espere) {
    // Strict while both contend: over the whole run, or, when the time limit
    // stopped them, up to the first of them to stop.
    const bool completas = hechos[1] == m.turnos && hechos[2] == m.turnos;
    const std::size_t alternan =
        completas ? items.size()
                  : static_cast<std::size_t>(std::min(lineas_al_acabar[1], lineas_al_acabar[2]));
    for (std::size_t i = 1; i < alternan; ++i)
      ASSERT_NE(items[i] / 1000, items[i - 1] / 1000) << "line " << i << " of " << alternan;
  }

  // Seeded in the same (fake) second, both tasks draw the same pauses.
  ASSERT_EQ(pausas[1].size(), static_cast<std::size_t>(hechos[1]));
  ASSERT_EQ(pausas[2].size(), static_cast<std::size_t>(hechos[2]));
  const std::size_t comunes = std::min(pausas[1].size(), pausas[2].size());
  EXPECT_TRUE(std::equal(pausas[1].begin(), pausas[1].begin() + static_cast<std::ptrdiff_t>(comunes),
                         pausas[2].begin()));
  for (const auto& de_una : pausas)
    for (std::int32_t s : de_una) {
      ASSERT_GE(s, 1);
      ASSERT_LE(s, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Peterson2p, Turnos,
    testing::Values(modo{"PausaNula", false, 20'000},
                    modo{"PausaHastaQueElOtroEspere", true, 5'000}),
    [](const testing::TestParamInfo<modo>& i) { return i.param.nombre; });

}  // namespace
