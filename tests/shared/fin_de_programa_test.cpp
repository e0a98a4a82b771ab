#include <gtest/gtest.h>

#include <csignal>

#include "proceso.h"

namespace {

apoyo::resultado correr(const std::string& entrada, int ms = 3000) {
  return apoyo::ejecutar(RUTA_PROGRAMA_SEMAFOROS, {entrada, std::chrono::milliseconds(ms), ""});
}

TEST(FinDePrograma, SemaforosOciososNoLoMantienenVivo) {
  auto r = correr("0\n", 10000);
  EXPECT_TRUE(r.termino);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida, "");
  EXPECT_EQ(r.errores, "");
  EXPECT_LT(r.duracion.count(), 5000);  // ends at once; the bound only tells it from a hang
}

TEST(FinDePrograma, UnServidorQueAcabaConElProgramaNoLoMantieneVivoArranqueloQuienLoArranque) {
  auto r = correr("4\n", 10000);
  EXPECT_TRUE(r.termino);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.errores, "");
}

TEST(FinDePrograma, UnTrabajadorBloqueadoParaSiempreLoMantieneVivo) {
  // This case has to use up its whole limit, hence a shorter one than the 10000 ms given to runs
  // that should end.
  auto r = correr("1\n", 1500);
  EXPECT_FALSE(r.termino);
  EXPECT_EQ(r.senal, SIGKILL);
  EXPECT_EQ(r.salida, "");
}

// The program ends by itself once its last worker has ended, with status 1
// when that worker failed, and without a message either way.
struct final_de_trabajador {
  const char* nombre;
  const char* entrada;
  int estado;
  friend void PrintTo(const final_de_trabajador& f, std::ostream* os) { *os << f.nombre; }
};

class AcabaConElUltimoTrabajador : public ::testing::TestWithParam<final_de_trabajador> {};

TEST_P(AcabaConElUltimoTrabajador, ConElEstadoDeSuFinal) {
  auto r = correr(GetParam().entrada, 10000);
  EXPECT_TRUE(r.termino);
  EXPECT_EQ(r.estado, GetParam().estado);
  EXPECT_EQ(r.salida, "hecho\n");
  EXPECT_EQ(r.errores, "");
}

INSTANTIATE_TEST_SUITE_P(FinDePrograma, AcabaConElUltimoTrabajador,
                         ::testing::Values(final_de_trabajador{"QueAcaba", "2\n", 0},
                                           final_de_trabajador{"QueFalla", "3\n", 1}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(FinDePrograma, UnFalloDelPrincipalSeInformaEnUnaLineaYElEstadoEsUno) {
  for (const char* entrada : {"", "x\n"}) {
    SCOPED_TRACE(entrada);
    auto r = correr(entrada, 10000);
    EXPECT_TRUE(r.termino);
    EXPECT_EQ(r.estado, 1);
    EXPECT_EQ(r.senal, 0);
    // Needed before the next check: on an empty string find gives npos and size() - 1 wraps to
    // that same value, so silence would pass as one line.
    ASSERT_FALSE(r.errores.empty());
    EXPECT_EQ(r.errores.find('\n'), r.errores.size() - 1);
    EXPECT_EQ(r.errores.rfind("programa_semaforos: ", 0), 0u);
  }
}

}  // namespace
