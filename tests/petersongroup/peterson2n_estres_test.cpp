// The filter lock and the workers' turns under load: every slot of a mix
// competes on a thread of its own, with pauses that return at once.
#include "peterson2n.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "peterson2n_prueba.h"

namespace {

using namespace prueba;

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
  std::atomic<int> nivel_mal{0};
  std::vector<std::function<void()>> cuerpos;
  for (std::int32_t s = 1; s <= n; ++s)
    cuerpos.push_back([&, s] {
      for (std::int32_t i = 0; i < m.vueltas; ++i) {
        p::entrar(s);
        ocupa.entra();
        if (nivel(s) != n) ++nivel_mal;
        ++cuenta;
        ocupa.sale();
        p::salir(s);
      }
    });
  en_paralelo(cuerpos);
  EXPECT_EQ(ocupa.maximo.load(), 1);
  EXPECT_EQ(nivel_mal.load(), 0);
  EXPECT_EQ(cuenta, long{n} * m.vueltas);
  for (std::int32_t s = 1; s <= n; ++s) EXPECT_EQ(nivel(s), 0) << s;
}

INSTANTIATE_TEST_SUITE_P(Mezclas, Exclusion,
                         ::testing::Values(mezcla{1, 1, 20000}, mezcla{3, 3, 2000},
                                           mezcla{1, 4, 2000}));


// Three producers and three consumers take many turns at once. The console
// record shows the order of the lines, each written inside the lock: no line
// mixes with another, no two workers are between pause and line end at once,
// and the consumers take the items in the order they were produced.
TEST_F(Modulo, ProductoresYConsumidoresSeTurnanYLaColaEsFifo) {
  constexpr std::int32_t productores = 3, consumidores = 3, vueltas = 800;
  montar(productores, consumidores);
  ocupacion ocupa;
  reloj.al_pausar = [&](std::int32_t) { ocupa.entra(); };
  consola.al_escribir = [&](std::string_view t) {
    if (t == "\n") ocupa.sale();
  };
  std::vector<std::unique_ptr<p::productor>> prs;
  std::vector<std::unique_ptr<p::consumidor>> cos;
  std::vector<std::function<void()>> cuerpos;
  for (std::int32_t i = 1; i <= productores; ++i) {
    prs.push_back(std::make_unique<p::productor>(i));
    cuerpos.push_back([pr = prs.back().get()] {
      pr->preparar();
      for (std::int32_t v = 0; v < vueltas; ++v) pr->ciclo();
    });
  }
  for (std::int32_t j = 1; j <= consumidores; ++j) {
    cos.push_back(std::make_unique<p::consumidor>(j));
    cuerpos.push_back([co = cos.back().get()] {
      co->preparar();
      for (std::int32_t v = 0; v < vueltas; ++v) co->ciclo();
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
      ASSERT_LE(i + 3, piezas.size());
      ASSERT_EQ(piezas[i + 2], "\n") << i;
      std::int32_t item = std::stoi(piezas[i + 1]);
      std::int32_t k = item / 1000;
      ASSERT_TRUE(k >= 1 && k <= productores) << item;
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
      EXPECT_EQ(item, producidos[consumidos.size()]) << "out of order";
      consumidos.push_back(item);
      i += 5;
    }
  }
  EXPECT_EQ(producidos.size(), std::size_t{productores} * vueltas);
  EXPECT_EQ(reloj.pausas().size(), producidos.size() + consumidos.size());
  EXPECT_EQ(p::cola->cuenta, static_cast<std::int32_t>(producidos.size() - consumidos.size()));
  for (std::size_t i = consumidos.size(); i < producidos.size(); ++i) {
    std::int32_t x = 0;
    p::c::extraer(p::cola, x);
    EXPECT_EQ(x, producidos[i]);
  }
  EXPECT_GT(consumidos.size(), 0u);
}

}  // namespace
