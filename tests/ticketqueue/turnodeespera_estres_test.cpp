// Turns under load, the pause replaced by none: mixes of producers and
// consumers (six spinning threads at most) run many turns each, and the run
// must show mutual exclusion, turns in the order of their numbers, every
// number drawn once, and the queue consumed oldest first, no item twice.
//
// A turn passes only once its holder is on a processor, so on a machine
// crowded with other work a turn can cost a whole time slice. Each run is
// therefore also bounded in time: its workers stop drawing at a deadline,
// the checks hold for the turns that ran, and a floor of turns per worker
// keeps a run that was cut short a real test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "turnos.h"

namespace {

namespace te = turnodeespera;
using turnos::trabajador;

struct mezcla {
  const char* nombre;
  std::int32_t productores, consumidores, vueltas;
};

void PrintTo(const mezcla& m, std::ostream* os) {
  *os << m.productores << " productores, " << m.consumidores << " consumidores, " << m.vueltas
      << " vueltas";
}

constexpr std::chrono::seconds plazo{10};
constexpr std::size_t minimo_por_trabajador = 100;

class Estres : public turnos::con_turnos, public ::testing::WithParamInterface<mezcla> {};

TEST_P(Estres, LosTurnosGuardanExclusionOrdenYFifo) {
  const mezcla& m = GetParam();
  te::iniciaestado(m.productores, m.consumidores);
  std::vector<trabajador> ts;
  for (std::int32_t i = 1; i <= m.productores; ++i) ts.push_back({true, i, m.vueltas});
  for (std::int32_t j = 1; j <= m.consumidores; ++j) ts.push_back({false, j, m.vueltas});
  auto numeros = correr(ts, std::chrono::steady_clock::now() + plazo);
  comprobar_corrida(ts, numeros, 1, true);
  std::size_t total = 0;
  for (std::size_t i = 0; i < ts.size(); ++i) {
    EXPECT_GE(numeros[i].size(), minimo_por_trabajador) << "worker " << i << " ran too few turns";
    total += numeros[i].size();
  }
  std::cout << "turns run: " << total << " of " << ts.size() * static_cast<std::size_t>(m.vueltas)
            << "\n";
}

// Balanced; the queue mostly empty (consumers pass empty turns); the queue
// growing; and producers whose counters wrap past 999.
INSTANTIATE_TEST_SUITE_P(Mezclas, Estres,
                         ::testing::Values(mezcla{"TresYTres", 3, 3, 8000},
                                           mezcla{"UnoYCinco", 1, 5, 8000},
                                           mezcla{"CincoYUno", 5, 1, 8000},
                                           mezcla{"DosYDos", 2, 2, 12000}),
                         [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace
