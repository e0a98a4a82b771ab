// petersonpair watched from outside, in real time.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "proceso.h"

namespace {

using namespace std::chrono_literals;

// Run for 12 s, the two tasks' lines come through the pipe as they are
// written, alternating, each task's items counting up from its base; the
// program is still running when it is killed, and writes nothing to stderr.
TEST(Petersonpair, AlternaSusLineasHastaQueLoParan) {
  const apoyo::resultado r = apoyo::ejecutar(RUTA_PETERSONPAIR, {"", 12000ms, ""});

  EXPECT_FALSE(r.termino) << "status " << r.estado;
  EXPECT_EQ(r.senal, SIGKILL);
  EXPECT_EQ(r.errores, "");

  std::vector<std::string> lineas = apoyo::lineas(r.salida);
  const std::string prefijo = "    Producido: ";
  if (!r.salida.empty() && r.salida.back() != '\n') {
    // The kill may fall between the pieces of a line.
    const std::string ultima = lineas.back();
    lineas.pop_back();
    EXPECT_TRUE(prefijo.starts_with(ultima) || ultima.starts_with(prefijo)) << ultima;
  }
  // Pauses are 1 to 5 s, so two lines are due by 10 s.
  ASSERT_GE(lineas.size(), 2u) << r.salida;

  std::int32_t siguiente[3] = {0, 1001, 2001};
  std::int32_t anterior = 0;
  for (const std::string& l : lineas) {
    ASSERT_TRUE(l.starts_with(prefijo)) << l;
    const std::string numero = l.substr(prefijo.size());
    ASSERT_TRUE(numero == "1001" || numero == "2001" || anterior != 0) << l;
    const std::int32_t tarea = numero.size() == 4 && (numero[0] == '1' || numero[0] == '2')
                                   ? numero[0] - '0'
                                   : 0;
    ASSERT_NE(tarea, 0) << l;
    EXPECT_NE(tarea, anterior) << "two lines in a row from task " << tarea;
    EXPECT_EQ(numero, std::to_string(siguiente[tarea]++)) << l;
    anterior = tarea;
  }
}

}  // namespace
