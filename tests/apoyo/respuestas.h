// Whole-program cases shared by slotbuffer and queuebuffer, which ask the same
// two questions: the answers that end the program by themselves, at once,
// with status 0 (no worker) or 1 (a bad answer or the end of input).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "proceso.h"

namespace respuestas {

inline const std::string primera = "Indique el numero de Productores:  ";
inline const std::string segunda = "Indique el numero de Consumidores: ";

struct caso {
  std::string nombre;
  std::string entrada;
  std::string salida;  // all of standard output
  int estado;
};

inline const std::vector<caso> casos{
    {"ceros", "0\n0\n", primera + "\n" + segunda + "\n\n", 0},
    {"negativos", "-3\n-12\n", primera + "\n" + segunda + "\n\n", 0},
    {"ambas_en_una_linea", "0 0\n", primera + "\n" + segunda + "\n\n", 0},
    {"primera_no_es_un_numero", "tres\n0\n", primera, 1},
    {"primera_fuera_de_rango", "2147483648\n0\n", primera, 1},
    {"sin_primera", "", primera, 1},
    {"segunda_no_es_un_numero", "2\nuno\n", primera + "\n" + segunda, 1},
    {"sin_segunda", "2\n", primera + "\n" + segunda, 1},
};

inline void PrintTo(const caso& k, std::ostream* os) { *os << k.nombre; }

inline std::string nombre(const testing::TestParamInfo<caso>& i) { return i.param.nombre; }

// No worker exists in any case, so the program ends by itself well inside
// the limit: a pause of its own would show as a kill.
inline void comprobar(const std::string& programa, const caso& k) {
  const auto r = apoyo::ejecutar(programa, {k.entrada, std::chrono::milliseconds(3000), ""});
  ASSERT_TRUE(r.termino) << "still running after " << r.duracion.count() << " ms";
  EXPECT_EQ(r.senal, 0);
  EXPECT_EQ(r.estado, k.estado);
  EXPECT_EQ(r.salida, k.salida);
  if (k.estado == 0) {
    EXPECT_EQ(r.errores, "");
  } else {
    EXPECT_EQ(std::count(r.errores.begin(), r.errores.end(), '\n'), 1) << r.errores;
    EXPECT_GT(r.errores.size(), 1u);
    EXPECT_EQ(r.errores.back(), '\n');
  }
}

}  // namespace respuestas
