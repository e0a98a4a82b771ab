// The whole program from outside: its prompts, its lines in real time, and
// that it never ends by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "proceso.h"

namespace {

using namespace std::chrono_literals;

const std::string preguntas =
    "Indique el numero de Productores:  \nIndique el numero de Consumidores: \n\n";

// The lines written whole: a last line cut by the kill is left out.
std::vector<std::string> lineas_enteras(const std::string& salida) {
  std::vector<std::string> ls = apoyo::lineas(salida);
  if (!salida.empty() && salida.back() != '\n') ls.pop_back();
  return ls;
}

// One producer and one consumer: each item is written as made, then as
// consumed, turn after turn, one line per pause of 1 or 2 seconds.
TEST(Ticketqueue, UnProductorYUnConsumidorAlternan) {
  apoyo::resultado r = apoyo::ejecutar(RUTA_TICKETQUEUE, {"1\n1\n", 7000ms, ""});
  EXPECT_FALSE(r.termino);
  ASSERT_EQ(r.salida.substr(0, preguntas.size()), preguntas);
  std::vector<std::string> ls = lineas_enteras(r.salida.substr(preguntas.size()));
  ASSERT_GE(ls.size(), 3u) << r.salida;  // at most 2 s per line
  for (std::size_t i = 0; i < ls.size(); ++i) {
    std::string item = std::to_string(1001 + i / 2);
    EXPECT_EQ(ls[i], i % 2 == 0 ? "    Producido: " + item : "Consumidor 1 : " + item)
        << "linea " << i;
  }
  EXPECT_EQ(r.errores, "");
}

// No worker at all: the prompts and their line ends, then nothing, and the
// ticket server keeps the program running.
TEST(Ticketqueue, SinTrabajadoresSoloEscribeLasPreguntasYSigue) {
  apoyo::resultado r = apoyo::ejecutar(RUTA_TICKETQUEUE, {"0\n0\n", 1500ms, ""});
  EXPECT_FALSE(r.termino);
  EXPECT_EQ(r.salida, preguntas);
  EXPECT_EQ(r.errores, "");
}

// A bad answer, or the input ending before the second answer, ends the
// program with a report and status 1 before any worker exists.
TEST(Ticketqueue, UnaRespuestaMalaAcabaConEstadoUno) {
  for (std::string entrada : {"x\n", "1\n", "99999999999\n2\n"}) {
    SCOPED_TRACE(entrada);
    apoyo::resultado r = apoyo::ejecutar(RUTA_TICKETQUEUE, {entrada, 5000ms, ""});
    ASSERT_TRUE(r.termino);
    EXPECT_EQ(r.estado, 1);
    EXPECT_NE(r.errores.find("ticketqueue"), std::string::npos) << r.errores;
    EXPECT_EQ(r.salida.rfind("Indique el numero de Productores:  ", 0), 0u) << r.salida;
    EXPECT_EQ(r.salida.find("Producido"), std::string::npos);
  }
}

}  // namespace
