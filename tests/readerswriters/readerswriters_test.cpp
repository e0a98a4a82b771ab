// The program readerswriters run whole, each case in a working directory of
// its own. Workers pause for real (readers 1 to 5 s, writers 5 to 10 s), so
// each run is cut at a limit just past the first lines it has to show.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "consola.h"
#include "proceso.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string preguntas = "Indique el numero de Escritores: \nIndique el numero de Lectores:   \n\n";

class directorio {
 public:
  directorio() {
    std::string plantilla = (fs::temp_directory_path() / "readerswriters-XXXXXX").string();
    if (!::mkdtemp(plantilla.data())) throw std::runtime_error(std::strerror(errno));
    ruta_ = plantilla;
  }
  ~directorio() {
    std::error_code ec;
    fs::remove_all(ruta_, ec);
  }
  void poner(const std::string& contenido) {
    std::ofstream(ruta_ / "FICHERO.txt", std::ios::binary) << contenido;
  }
  bool hay_fichero() { return fs::exists(fs::symlink_status(ruta_ / "FICHERO.txt")); }
  std::string contenido() {
    std::ifstream f(ruta_ / "FICHERO.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  apoyo::resultado ejecutar(const std::string& entrada, std::chrono::milliseconds limite) {
    return apoyo::ejecutar(RUTA_READERSWRITERS, {entrada, limite, ruta_.string()});
  }

 private:
  fs::path ruta_;
};

// The workers' whole lines after the prompts; a line cut by the kill at the
// limit is dropped.
std::vector<std::string> lineas_de_trabajadores(const std::string& salida) {
  EXPECT_EQ(salida.substr(0, preguntas.size()), preguntas);
  if (salida.size() <= preguntas.size()) return {};
  std::string resto = salida.substr(preguntas.size());
  return apoyo::lineas(resto.substr(0, resto.rfind('\n') + 1));
}

struct caso_de_lectura {
  const char* nombre;
  const char* contenido;
  const char* leido;
};
void PrintTo(const caso_de_lectura& c, std::ostream* os) { *os << c.nombre; }

class SoloLectores : public testing::TestWithParam<caso_de_lectura> {};

// Two readers and no writer: every line shows the file's first line, at most
// 10 characters of it, and the file is left as it was.
TEST_P(SoloLectores, CadaLineaMuestraLaPrimeraLineaDelFichero) {
  const caso_de_lectura& c = GetParam();
  directorio d;
  d.poner(c.contenido);
  apoyo::resultado r = d.ejecutar("0\n2\n", 6500ms);  // every reader has printed by 5 s
  EXPECT_FALSE(r.termino) << "readers loop for ever";
  EXPECT_EQ(r.errores, "");
  std::vector<std::string> lineas = lineas_de_trabajadores(r.salida);
  bool visto[3] = {};
  for (const std::string& l : lineas) {
    bool de_lector = l == std::string("El Lector 1 lee ") + c.leido || l == std::string("El Lector 2 lee ") + c.leido;
    EXPECT_TRUE(de_lector) << l;
    if (de_lector) visto[l[10] - '0'] = true;
  }
  EXPECT_TRUE(visto[1] && visto[2]) << r.salida;
  EXPECT_EQ(d.contenido(), c.contenido);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SoloLectores,
    testing::Values(caso_de_lectura{"Imagen1003", " 1003\n", " 1003"},
                    caso_de_lectura{"PrimeraLineaDe15", "123456789012345\nsegunda\n", "1234567890"},
                    caso_de_lectura{"DiezCaracteresSinFinDeLinea", "abcdefghij", "abcdefghij"},
                    caso_de_lectura{"PrimeraLineaVacia", "\nsegunda\n", ""},
                    caso_de_lectura{"FicheroVacio", "", ""}),
    [](const testing::TestParamInfo<caso_de_lectura>& i) { return std::string(i.param.nombre); });

// One writer and two readers on a file of several lines: the writer's lines
// follow its sequence, the file ends with the one line printed last, and each
// reader shows what the writer printed last before it (or the old first line).
TEST(ReadersWriters, UnEscritorDejaEnElFicheroLaLineaQueImprime) {
  directorio d;
  d.poner("uno\ndos\ntres");
  apoyo::resultado r = d.ejecutar("1\n2\n", 11500ms);  // the first write comes by 10 s
  EXPECT_FALSE(r.termino);
  EXPECT_EQ(r.errores, "");
  std::string actual = "uno";
  std::int32_t siguiente = 1001;
  int escrituras = 0;
  for (const std::string& l : lineas_de_trabajadores(r.salida)) {
    if (l.rfind("El Escritor ", 0) == 0) {
      EXPECT_EQ(l, "El Escritor 1 escribe" + rt::imagen(siguiente));
      actual = rt::imagen(siguiente++);
      ++escrituras;
    } else {
      EXPECT_TRUE(l == "El Lector 1 lee " + actual || l == "El Lector 2 lee " + actual) << l;
    }
  }
  ASSERT_GE(escrituras, 1) << r.salida;
  EXPECT_EQ(d.contenido(), actual + "\n");
}

// With no data file every worker fails at its first turn: each says so on
// standard error, and once all have ended the program ends with status 1,
// without having made the file.
TEST(ReadersWriters, SinFicheroCadaTrabajadorLoDiceYElProgramaAcabaConEstado1) {
  directorio d;
  apoyo::resultado r = d.ejecutar("1\n2\n", 15s);  // the writer fails by 10 s
  ASSERT_TRUE(r.termino) << "the program did not end";
  EXPECT_EQ(r.estado, 1);
  EXPECT_EQ(r.salida, preguntas);
  std::vector<std::string> errores = apoyo::lineas(r.errores);
  ASSERT_EQ(errores.size(), 3u) << r.errores;
  int lectores = 0, escritores = 0;
  for (const std::string& e : errores) {
    EXPECT_NE(e.find("FICHERO.txt"), std::string::npos) << e;
    EXPECT_NE(e.find(std::strerror(ENOENT)), std::string::npos) << e;
    lectores += e.find("Lector") != std::string::npos;
    escritores += e.find("Escritor") != std::string::npos;
  }
  EXPECT_EQ(lectores, 2);
  EXPECT_EQ(escritores, 1);
  EXPECT_FALSE(d.hay_fichero());
}

struct caso_sin_trabajadores {
  const char* nombre;
  const char* entrada;
  int estado;
};
void PrintTo(const caso_sin_trabajadores& c, std::ostream* os) { *os << c.nombre; }

class SinTrabajadores : public testing::TestWithParam<caso_sin_trabajadores> {};

TEST_P(SinTrabajadores, ElProgramaAcabaTrasLasPreguntas) {
  const caso_sin_trabajadores& c = GetParam();
  directorio d;
  d.poner(" 1003\n");
  apoyo::resultado r = d.ejecutar(c.entrada, 5s);
  ASSERT_TRUE(r.termino);
  EXPECT_EQ(r.estado, c.estado);
  if (c.estado == 0) {
    EXPECT_EQ(r.salida, preguntas);
    EXPECT_EQ(r.errores, "");
  } else {
    EXPECT_EQ(r.salida.rfind("Indique el numero de Escritores: ", 0), 0u) << r.salida;
    EXPECT_EQ(apoyo::lineas(r.errores).size(), 1u) << r.errores;
  }
  EXPECT_EQ(d.contenido(), " 1003\n");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SinTrabajadores,
    testing::Values(caso_sin_trabajadores{"AmbosCero", "0\n0\n", 0},
                    caso_sin_trabajadores{"Negativos", "-2\n-5\n", 0},
                    caso_sin_trabajadores{"RespuestaMala", "dos\n", 1}),
    [](const testing::TestParamInfo<caso_sin_trabajadores>& i) { return std::string(i.param.nombre); });

}  // namespace
