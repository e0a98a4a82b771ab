// What the tests of peterson2n share: the module set up for a mix with the
// fake clock and console in place, the levels and marks of the lock, an
// occupancy counter for critical sections, and threads run side by side.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "falsos.h"
#include "peterson2n.h"

namespace prueba {

namespace p = peterson2n;

inline void en_paralelo(const std::vector<std::function<void()>>& cuerpos) {
  std::vector<std::thread> hilos;
  for (const auto& c : cuerpos) hilos.emplace_back(c);
  for (auto& h : hilos) h.join();
}

inline std::int32_t nivel(std::int32_t s) { return (*p::vestprocesos)[s].load(); }
inline std::int32_t marca(std::int32_t l) { return (*p::vultprocesos)[l].load(); }

// Counts as answered, and the workers that they stand for: a negative count
// is none.
struct cuentas {
  std::int32_t p, c;
  std::int32_t productores, consumidores;
};
inline void PrintTo(const cuentas& k, std::ostream* os) { *os << k.p << " y " << k.c; }

// The module set up for a mix, with the fake clock and console in place.
class Modulo : public ::testing::Test {
 protected:
  void montar(std::int32_t productores, std::int32_t consumidores) {
    p::iniciaestado(productores, consumidores);
  }

  apoyo::reloj_falso reloj;
  apoyo::consola_falsa consola;

 private:
  rt::usar_reloj uso_reloj_{reloj};
  rt::usar_consola uso_consola_{consola};
};

// How many are inside a critical section, and the most there ever were.
struct ocupacion {
  std::atomic<int> dentro{0};
  std::atomic<int> maximo{0};
  void entra() {
    int ahora = ++dentro;
    int m = maximo.load();
    while (ahora > m && !maximo.compare_exchange_weak(m, ahora)) {
    }
  }
  void sale() { --dentro; }
};

}  // namespace prueba
