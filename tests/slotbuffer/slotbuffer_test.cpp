// slotbuffer as a whole, run as a child process.
#include <gtest/gtest.h>

#include <csignal>

#include "proceso.h"
#include "respuestas.h"

namespace {

class Respuestas : public testing::TestWithParam<respuestas::caso> {};

TEST_P(Respuestas, TerminaSolo) { respuestas::comprobar(RUTA_SLOTBUFFER, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Slotbuffer, Respuestas, testing::ValuesIn(respuestas::casos),
                         respuestas::nombre);

// One producer and no consumer: it fills the slot, makes one more item that
// it cannot store, and blocks for good. Its two pauses take at most 4 s.
TEST(Slotbuffer, UnProductorSinConsumidorGuardaUnoYSeQueda) {
  const auto r = apoyo::ejecutar(RUTA_SLOTBUFFER, {"1\n0\n", std::chrono::milliseconds(5500), ""});
  EXPECT_FALSE(r.termino);
  EXPECT_EQ(r.senal, SIGKILL);
  EXPECT_EQ(r.salida, respuestas::primera + "\n" + respuestas::segunda + "\n\n" +
                          "    Producido: 1001\n"
                          "    Guardado:  1001\n"
                          "    Producido: 1002\n");
  EXPECT_EQ(r.errores, "");
}

}  // namespace
