#include "peterson2p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "peterson2p_prueba.h"

namespace {

using prueba::bandera;
using prueba::c;
using prueba::item_numero;
using prueba::items_de;
using prueba::Peterson2p;

class UnTurno : public Peterson2p, public testing::WithParamInterface<std::int32_t> {};

// Alone, a task enters at once; inside its turn it pauses before anything is
// written, writes the whole line, and only then appends the item.
TEST_P(UnTurno, PausaEscribeLaLineaYLuegoGuardaElItem) {
  const std::int32_t yo = GetParam();
  int pausas = 0, finales = 0;
  reloj.al_pausar = [&](std::int32_t) {
    ++pausas;
    EXPECT_TRUE(bandera(yo).load());
    EXPECT_EQ(peterson2p::ultp.load(), yo);
    EXPECT_TRUE(consola.piezas().empty());
    EXPECT_EQ(peterson2p::cola->cuenta, 0);
  };
  consola.al_escribir = [&](std::string_view p) {
    if (p != "\n") return;
    ++finales;
    EXPECT_TRUE(bandera(yo).load());
    EXPECT_EQ(peterson2p::cola->cuenta, 0);
  };
  peterson2p::productor p(yo);
  p.preparar();
  p.sembrar();
  p.ciclo();

  EXPECT_EQ(pausas, 1);
  EXPECT_EQ(finales, 1);
  EXPECT_EQ(consola.piezas(),
            (std::vector<std::string>{"    Producido: ", std::to_string(yo * 1000 + 1), "\n"}));
  ASSERT_EQ(reloj.pausas().size(), 1u);
  EXPECT_GE(reloj.pausas()[0], 1);
  EXPECT_LE(reloj.pausas()[0], 5);
  EXPECT_EQ(peterson2p::cola->cuenta, 1);
  EXPECT_EQ(c::leer(peterson2p::cola), yo * 1000 + 1);
  EXPECT_FALSE(bandera(yo).load());
  EXPECT_FALSE(bandera(3 - yo).load());
  EXPECT_EQ(peterson2p::ultp.load(), yo);
}

// The counter runs 1 to 999, then 0, then on from 1: the 999th item of p1 is
// 1999, its 1000th is 1000 and its 1001st is 1001; 2999, 2000, 2001 for p2.
TEST_P(UnTurno, LosItemsCuentanHasta999YVuelvenACero) {
  const std::int32_t yo = GetParam();
  peterson2p::productor p(yo);
  p.preparar();
  p.sembrar();
  for (int i = 0; i < 1001; ++i) p.ciclo();

  const std::vector<std::int32_t> items = items_de(consola.piezas());
  ASSERT_EQ(items.size(), 1001u);
  EXPECT_EQ(items[0], yo * 1000 + 1);
  EXPECT_EQ(items[998], yo * 1000 + 999);
  EXPECT_EQ(items[999], yo * 1000);
  EXPECT_EQ(items[1000], yo * 1000 + 1);
  for (std::int32_t n = 1; n <= 1001; ++n) ASSERT_EQ(items[n - 1], item_numero(yo, n)) << n;
  EXPECT_EQ(prueba::contenido(peterson2p::cola), items);
}

INSTANTIATE_TEST_SUITE_P(Peterson2p, UnTurno, testing::Values(1, 2),
                         [](const testing::TestParamInfo<std::int32_t>& i) {
                           return "p" + std::to_string(i.param);
                         });

// A turn that fails inside lets go of the lock on its way out, so the other
// task can still enter; the item whose line was not finished is not appended.
struct fallo {
  std::string nombre;
  bool en_la_pausa;  // else at the line end
};
void PrintTo(const fallo& f, std::ostream* os) { *os << f.nombre; }

class TurnoQueFalla : public Peterson2p, public testing::WithParamInterface<fallo> {};

TEST_P(TurnoQueFalla, SueltaElCerrojo) {
  bool fallar = true;
  if (GetParam().en_la_pausa) {
    reloj.al_pausar = [&](std::int32_t) {
      if (fallar) throw std::runtime_error("pausa");
    };
  } else {
    consola.al_escribir = [&](std::string_view p) {
      if (fallar && p == "\n") throw std::runtime_error("consola");
    };
  }
  peterson2p::productor p1(1), p2(2);
  p1.preparar();
  p2.preparar();
  EXPECT_THROW(p1.ciclo(), std::runtime_error);
  ASSERT_FALSE(peterson2p::estp1.load());
  EXPECT_EQ(peterson2p::cola->cuenta, 0);

  fallar = false;
  p2.ciclo();  // would wait for good behind a flag left raised
  EXPECT_EQ(c::leer(peterson2p::cola), 2001);
  EXPECT_FALSE(peterson2p::estp2.load());
}

INSTANTIATE_TEST_SUITE_P(Peterson2p, TurnoQueFalla,
                         testing::Values(fallo{"EnLaPausa", true}, fallo{"AlEscribir", false}),
                         [](const testing::TestParamInfo<fallo>& i) { return i.param.nombre; });

// Each generator is seeded from the clock's whole seconds: tasks seeded in the
// same second pause alike, and every pause is 1 to 5 s, each value drawn.
TEST_F(Peterson2p, LasPausasSalenDeUnGeneradorSembradoConElReloj) {
  auto pausas_de = [&](std::int32_t yo, std::int64_t segundo) {
    reloj.ahora.store(segundo);
    peterson2p::productor p(yo);
    p.preparar();
    p.sembrar();
    const std::size_t antes = reloj.pausas().size();
    for (int i = 0; i < 200; ++i) p.ciclo();
    std::vector<std::int32_t> v = reloj.pausas();
    return std::vector<std::int32_t>(v.begin() + static_cast<std::ptrdiff_t>(antes), v.end());
  };
  const std::vector<std::int32_t> a = pausas_de(1, 1'700'000'000);
  const std::vector<std::int32_t> b = pausas_de(2, 1'700'000'000);
  const std::vector<std::int32_t> otra = pausas_de(1, 1'700'000'001);

  EXPECT_EQ(a, b);
  EXPECT_NE(a, otra);
  for (std::int32_t s = 1; s <= 5; ++s) EXPECT_NE(std::count(a.begin(), a.end(), s), 0) << s;
  for (std::int32_t s : a) {
    EXPECT_GE(s, 1);
    EXPECT_LE(s, 5);
  }
}

}  // namespace
