#include "filosofos.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "consola.h"
#include "observador.h"
#include "reloj.h"
#include "tsemaforo.h"

namespace {

using namespace std::chrono_literals;

// Five philosophers of the program's own types on test threads, each for
// `vueltas` passes with pauses that return at once, over a fork table of the
// test's own and the real print permission.
TEST(Filosofos, CincoALaMesaMilesDeVueltasSinVecinosALaVezNiBloqueo) {
  constexpr int n = 5;
  constexpr int vueltas = 600;
  // Freed only when every thread has finished: a deadlocked one keeps it.
  auto* o = new prueba_filosofos::observador(n);
  filosofos::numfilos = n;
  filosofos::tenedor = new filosofos::vecsemaforos(n);
  for (int i = 1; i <= n; ++i) (*filosofos::tenedor)[i] = tsemaforo::nuevo_semaforo(1, "tenedor");

  auto inicio = std::chrono::steady_clock::now();
  std::vector<std::thread> hilos;
  bool acabaron;
  {
    rt::usar_reloj uso_reloj(o->reloj);
    rt::usar_consola uso_consola(o->consola);
    for (std::int32_t id = 1; id <= n; ++id) {
      hilos.emplace_back([o, id] {
        prueba_filosofos::soy(id);
        std::unique_ptr<filosofos::filosofo> f;
        if (id < n) f = std::make_unique<filosofos::fildiestro>(id);
        else f = std::make_unique<filosofos::filzurdo>(id);
        f->preparar();
        f->sembrar();
        for (int k = 0; k < vueltas; ++k) f->ciclo();
        o->acabado();
      });
    }
    acabaron = o->esperar_acabados(n, 90s);
    if (!acabaron) {
      ADD_FAILURE() << "no todos acabaron sus vueltas: " << o->progreso();
      // Deadlocked threads never return; they and what they use stay.
      for (auto& h : hilos) h.detach();
      return;
    }
    for (auto& h : hilos) h.join();
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - inicio);
  std::cout << n * vueltas << " vueltas en " << ms.count() << " ms; " << o->progreso() << "\n";

  EXPECT_EQ(o->vecinos_a_la_vez.load(), 0) << o->progreso();
  for (int k = 3; k <= n; ++k) EXPECT_EQ(o->comiendo_al_empezar[k].load(), 0) << o->progreso();
  EXPECT_EQ(o->comidas_vigiladas.load(), n * vueltas);
  std::vector<std::string> acciones;
  ASSERT_TRUE(prueba_filosofos::acciones(o->consola.piezas(), n, acciones));
  for (int id = 1; id <= n; ++id)
    EXPECT_EQ(acciones[id], prueba_filosofos::alternas(2 * vueltas)) << id;
  auto pausas = o->reloj.pausas();
  EXPECT_EQ(pausas.size(), std::size_t{2 * n * vueltas});
  for (std::int32_t p : pausas) ASSERT_TRUE(p == 1 || p == 2) << p;
  delete o;
}

}  // namespace
