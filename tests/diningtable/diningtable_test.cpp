#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "proceso.h"

namespace {

using namespace std::chrono_literals;

TEST(Diningtable, SeisSegundosDeLineasEnterasYAlternas) {
  apoyo::opciones o;
  o.limite = 6s;
  apoyo::resultado r = apoyo::ejecutar(RUTA_DININGTABLE, o);
  EXPECT_FALSE(r.termino);
  EXPECT_EQ(r.senal, SIGKILL);
  EXPECT_EQ(r.errores, "");

  std::set<std::string> legales;
  for (char id = '1'; id <= '5'; ++id) {
    legales.insert(std::string("El Filosofo ") + id + " esta Comiendo");
    legales.insert(std::string("El Filosofo ") + id + " esta Pensando");
  }
  // The kill may cut the last line short: what there is of it must begin a legal one.
  std::string texto = r.salida;
  std::string cortada = texto.substr(texto.rfind('\n') + 1);
  texto.resize(texto.size() - cortada.size());
  bool empieza_una = false;
  for (const std::string& l : legales) empieza_una = empieza_una || l.starts_with(cortada);
  EXPECT_TRUE(empieza_una) << cortada;

  std::vector<std::string> lineas = apoyo::lineas(texto);
  // Even when every pause is 2 s and the first meals come one after another,
  // three lines are out by 4 s.
  ASSERT_GE(lineas.size(), 3u) << r.salida;
  EXPECT_TRUE(lineas[0].ends_with(" esta Comiendo")) << lineas[0];
  std::string acciones[6];
  for (const std::string& l : lineas) {
    ASSERT_EQ(l.size(), 27u) << l;
    ASSERT_TRUE(legales.count(l)) << l;
    acciones[l[12] - '0'] += l[19];
  }
  for (int id = 1; id <= 5; ++id) {
    for (std::size_t i = 0; i < acciones[id].size(); ++i)
      EXPECT_EQ(acciones[id][i], i % 2 == 0 ? 'C' : 'P') << "filosofo " << id << ", linea " << i;
  }
}

// With standard output closed every philosopher's first line fails: each
// gives back its forks and the print permission and ends, so none is left
// blocked, and the program ends by itself with status 1.
TEST(Diningtable, ConLaSalidaCerradaAcabaSoloConEstadoUno) {
  apoyo::opciones o;
  o.limite = 30s;
  o.sin_salida = true;
  const apoyo::resultado r = apoyo::ejecutar(RUTA_DININGTABLE, o);
  ASSERT_TRUE(r.termino) << "still running after " << r.duracion.count() << " ms";
  EXPECT_EQ(r.estado, 1);
  EXPECT_EQ(r.errores, "");
}

}  // namespace
