// The whole program, run as a child process with its answers on standard
// input.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "proceso.h"

namespace {

using namespace std::chrono_literals;

const std::string preguntas =
    "Indique el numero de Productores:  \n"
    "Indique el numero de Consumidores: \n"
    "\n";

apoyo::resultado correr(const std::string& entrada, std::chrono::milliseconds limite) {
  return apoyo::ejecutar(RUTA_PETERSONGROUP, {entrada, limite, ""});
}

// The whole lines written after the prompts; a line cut by the kill is left out.
std::vector<std::string> lineas_de_trabajo(const std::string& salida) {
  EXPECT_EQ(salida.substr(0, preguntas.size()), preguntas);
  if (salida.size() <= preguntas.size()) return {};
  std::string resto = salida.substr(preguntas.size());
  std::vector<std::string> v = apoyo::lineas(resto);
  if (resto.back() != '\n') v.pop_back();
  return v;
}

// Every line is a producer's, and each producer's items count up from
// k * 1000 + 1 within its own base.
void cuentan_hacia_arriba(const std::vector<std::string>& lineas, std::int32_t productores) {
  const std::string prefijo = "    Producido: ";
  std::map<std::int32_t, std::int32_t> ultimo;
  for (const std::string& l : lineas) {
    ASSERT_EQ(l.substr(0, prefijo.size()), prefijo) << l;
    std::int32_t item = std::stoi(l.substr(prefijo.size()));
    std::int32_t k = item / 1000;
    ASSERT_TRUE(k >= 1 && k <= productores) << l;
    std::int32_t antes = ultimo.count(k) ? ultimo[k] : k * 1000;
    EXPECT_EQ(item, antes + 1) << l;
    ultimo[k] = item;
  }
}

TEST(Petersongroup, SinTrabajadoresTerminaTrasLasPreguntas) {
  auto r = correr("0\n0\n", 10s);
  EXPECT_TRUE(r.termino);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida, preguntas);
  EXPECT_EQ(r.errores, "");
}

// A negative count is read as no worker of that kind.
TEST(Petersongroup, CuentasNegativasSinTrabajadoresTerminan) {
  for (const char* entrada : {"-3\n0\n", "0\n-2\n", "-1\n-7\n"}) {
    auto r = correr(entrada, 10s);
    EXPECT_TRUE(r.termino) << entrada;
    EXPECT_EQ(r.estado, 0) << entrada;
    EXPECT_EQ(r.salida, preguntas) << entrada;
    EXPECT_EQ(r.errores, "") << entrada;
  }
}

// Producers with no consumer (none asked for, or a negative count) write
// their lines counting up, and the program runs on.
struct solo_productores {
  const char* nombre;
  const char* entrada;
  int productores;
  friend void PrintTo(const solo_productores& s, std::ostream* os) { *os << s.nombre; }
};

class SoloProductores : public ::testing::TestWithParam<solo_productores> {};

TEST_P(SoloProductores, CuentanHaciaArribaYSigue) {
  auto r = correr(GetParam().entrada, 5500ms);
  EXPECT_FALSE(r.termino);
  EXPECT_EQ(r.senal, SIGKILL);
  auto lineas = lineas_de_trabajo(r.salida);
  EXPECT_GE(lineas.size(), 2u);  // a pause of at most 2 s before each line
  cuentan_hacia_arriba(lineas, GetParam().productores);
  EXPECT_EQ(r.errores, "");
}

INSTANTIATE_TEST_SUITE_P(
    Petersongroup, SoloProductores,
    ::testing::Values(solo_productores{"UnoSinConsumidores", "1\n0\n", 1},
                      solo_productores{"DosConConsumidoresNegativos", "2\n-1\n", 2}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Petersongroup, DosConsumidoresSinProductorNoEscribenYSiguen) {
  auto r = correr("0\n2\n", 2s);
  EXPECT_FALSE(r.termino);
  EXPECT_EQ(r.senal, SIGKILL);
  EXPECT_EQ(r.salida, preguntas);
  EXPECT_EQ(r.errores, "");
}

}  // namespace
