// The real pause, the real clock and the seeding of the generators, which
// every other test replaces.
#include "reloj.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "azar.h"

namespace {

using namespace std::chrono;

// A pause of one second lasts about one second: never less, and well short
// of two.
TEST(RelojReal, UnaPausaDeUnSegundoDuraUnSegundo) {
  const auto inicio = steady_clock::now();
  rt::pausar(1);
  const auto ms = duration_cast<milliseconds>(steady_clock::now() - inicio).count();
  EXPECT_GE(ms, 1000);
  EXPECT_LT(ms, 1900);
}

TEST(RelojReal, LaHoraEsLaDelSistemaEnSegundosEnteros) {
  const auto antes = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  const std::int64_t ahora = rt::ahora_en_segundos();
  const auto despues = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(ahora, antes);
  EXPECT_LE(ahora, despues);
}

std::vector<std::int32_t> sacar(rt::generador& g) {
  std::vector<std::int32_t> v;
  for (int i = 0; i < 50; ++i) v.push_back(g.sacar());
  return v;
}

// Generators seeded from the clock within the same whole second draw the
// same sequence, the one that the second itself as a seed gives.
TEST(RelojReal, DosGeneradoresSembradosEnElMismoSegundoSacanLoMismo) {
  for (;;) {
    rt::generador a(1, 1000), b(1, 1000), del_segundo(1, 1000);
    const std::int64_t segundo = rt::ahora_en_segundos();
    a.sembrar();
    b.sembrar();
    if (rt::ahora_en_segundos() != segundo) continue;  // a second began in between: again
    del_segundo.sembrar(segundo);
    const std::vector<std::int32_t> de_a = sacar(a);
    EXPECT_EQ(de_a, sacar(b));
    EXPECT_EQ(de_a, sacar(del_segundo));
    return;
  }
}

}  // namespace
