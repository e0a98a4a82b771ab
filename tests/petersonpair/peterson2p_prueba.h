// What the tests of peterson2p share: the program-wide objects set back to
// their initial values around a new queue, the fake clock and console
// installed, and the reading of the recorded console pieces back into items.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "falsos.h"
#include "peterson2p.h"

namespace prueba {

using c = peterson2p::c;

class Peterson2p : public testing::Test {
 protected:
  Peterson2p() {
    peterson2p::estp1.store(false);
    peterson2p::estp2.store(false);
    peterson2p::ultp.store(1);
    peterson2p::cola = nullptr;
    c::inicializar(peterson2p::cola);
  }
  ~Peterson2p() override { c::borrar(peterson2p::cola); }

  apoyo::reloj_falso reloj;
  apoyo::consola_falsa consola;

 private:
  rt::usar_reloj uso_reloj_{reloj};
  rt::usar_consola uso_consola_{consola};
};

// The items of the recorded lines, in the order written. Every line must be
// exactly three pieces: "    Producido: ", the item in decimal, a line end.
inline std::vector<std::int32_t> items_de(const std::vector<std::string>& piezas) {
  std::vector<std::int32_t> items;
  EXPECT_EQ(piezas.size() % 3, 0u);
  for (std::size_t i = 0; i + 2 < piezas.size(); i += 3) {
    EXPECT_EQ(piezas[i], "    Producido: ") << "line " << i / 3;
    EXPECT_EQ(piezas[i + 2], "\n") << "line " << i / 3;
    const std::string& t = piezas[i + 1];
    std::int32_t item = 0;
    auto [fin, error] = std::from_chars(t.data(), t.data() + t.size(), item);
    EXPECT_TRUE(error == std::errc() && fin == t.data() + t.size() && t[0] != '0') << t;
    items.push_back(item);
  }
  return items;
}

// The n-th item (from 1) of task yo: base yo * 1000 plus a counter that runs
// 1, 2, ..., 999, 0, 1, ...
inline std::int32_t item_numero(std::int32_t yo, std::int32_t n) { return yo * 1000 + n % 1000; }

inline std::vector<std::int32_t> contenido(const c::cola* q) {
  std::vector<std::int32_t> v;
  for (const c::nodo* n = q->primero; n; n = n->sig) v.push_back(n->dato);
  return v;
}

inline std::atomic<bool>& bandera(std::int32_t yo) {
  return yo == 1 ? peterson2p::estp1 : peterson2p::estp2;
}

}  // namespace prueba
