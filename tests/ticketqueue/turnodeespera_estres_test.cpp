// Turns under load, the pause replaced by none: mixes of producers and
// consumers (six spinning threads at most) run many turns each, and the run
// must show mutual exclusion, turns in the order of their numbers, every
// number drawn once, and the queue consumed oldest first, no item twice.
#include <gtest/gtest.h>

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

class Estres : public turnos::con_turnos, public ::testing::WithParamInterface<mezcla> {};

TEST_P(Estres, LosTurnosGuardanExclusionOrdenYFifo) {
  const mezcla& m = GetParam();
  te::iniciaestado(m.productores, m.consumidores);
  std::vector<trabajador> ts;
  for (std::int32_t i = 1; i <= m.productores; ++i) ts.push_back({true, i, m.vueltas});
  for (std::int32_t j = 1; j <= m.consumidores; ++j) ts.push_back({false, j, m.vueltas});
  auto numeros = correr(ts);
  comprobar_corrida(ts, numeros, 1);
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
