// Reading an answer: the syntax of one whole number, where reading stops, and
// the sources it reads from (a text, a file descriptor, standard input).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "descriptor.h"
#include "falsos.h"
#include "respuesta.h"

namespace {

constexpr std::int32_t minimo = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t maximo = std::numeric_limits<std::int32_t>::max();

enum class desenlace { numero, mala, fin_de_entrada };

struct caso {
  std::string entrada;
  desenlace esperado;
  std::int32_t valor;  // when esperado is numero
  std::string resto;   // what must stay unread afterwards
};

caso ok(std::string entrada, std::int32_t valor, std::string resto = "") {
  return {std::move(entrada), desenlace::numero, valor, std::move(resto)};
}
caso mala(std::string entrada, std::string resto = "") {
  return {std::move(entrada), desenlace::mala, 0, std::move(resto)};
}
caso fin(std::string entrada) { return {std::move(entrada), desenlace::fin_de_entrada, 0, ""}; }

std::string veces(std::size_t n, char c) { return std::string(n, c); }

std::vector<caso> casos() {
  return {
      // Plain decimal forms, signs, leading blanks.
      ok("0", 0),
      ok("42", 42),
      ok("+42", 42),
      ok("-42", -42),
      ok("-0", 0),
      ok("007", 7),
      ok("   42", 42),
      ok("\t\t-3", -3),
      ok("\n\n5", 5),
      ok(" \t\r\n \n+8", 8),
      ok("1_000_000", 1000000),
      ok("1_2_3", 123),

      // Based forms: '#' or ':', bases 2 to 16, either letter case.
      ok("2#1010#", 10),
      ok("2:1010:", 10),
      ok("2#1111_0000#", 240),
      ok("8#777#", 511),
      ok("8:17:", 15),
      ok("16#ff#", 255),
      ok("16#FF#", 255),
      ok("16#aB_cD#", 0xABCD),
      ok("16:7f:", 127),
      ok("16#1E#", 30),  // inside the based part E is a digit
      ok("3#21#", 7),
      ok("-16#10#", -16),
      ok("+2#1#", 1),
      ok("1_6#F#", 15),  // the base is a decimal numeral like any other
      ok("016#F#", 15),
      ok("10#99#", 99),

      // Exponents: a power of ten, or of the base after a based part.
      ok("1E3", 1000),
      ok("1e3", 1000),
      ok("1E+3", 1000),
      ok("12E0", 12),
      ok("12E-0", 12),
      ok("10E-1", 1),
      ok("1000E-3", 1),
      ok("1200E-2", 12),
      ok("0E-5", 0),
      ok("0E5", 0),
      ok("2E0_1", 20),  // exponent digits take underscores like the others
      ok("2#1#E3", 8),
      ok("2#1#e+3", 8),
      ok("16#1#E2", 256),
      ok("16#10#E-1", 1),
      ok("2#1000#E-3", 1),
      ok("-3#2#E2", -18),

      // Both ends of the range, directly, through an exponent and through a base.
      ok("2147483647", maximo),
      ok("-2147483648", minimo),
      ok("+2147483647", maximo),
      ok("21474836470E-1", maximo),
      ok("-21474836480E-1", minimo),
      ok("16#7FFF_FFFF#", maximo),
      ok("-16#8000_0000#", minimo),
      ok("8#17777777777#", maximo),
      ok("2#1#E30", 1 << 30),
      ok("-2#1#E31", minimo),
      ok("-2#1000#E28", minimo),

      // One past them.
      mala("2147483648"),
      mala("-2147483649"),
      mala("214748365E1"),
      mala("-214748365E1"),
      mala("21474836480E-1"),
      mala("-21474836490E-1"),
      mala("16#8000_0000#"),
      mala("-16#8000_0001#"),
      mala("8#20000000000#"),
      mala("2#1#E31"),
      mala("-2#1#E32"),
      mala("99999999999999999999"),
      mala("1E10"),

      // Very long literals.
      ok(veces(5000, '0') + "42", 42),
      ok(veces(5000, '0'), 0),
      ok(veces(1000, '0') + "2147483647", maximo),
      ok("-" + veces(1000, '0') + "2147483648", minimo),
      ok("1" + veces(1000, '0') + "E-1000", 1),
      ok("2#" + veces(3000, '0') + "1#", 1),
      ok("0E" + veces(1000, '9'), 0),
      ok("0E-" + veces(1000, '9'), 0),
      mala(veces(5000, '9')),
      mala("1" + veces(1000, '0')),
      mala("1" + veces(1000, '0') + "E-1001"),  // 0.1
      mala("1E" + veces(1000, '9')),
      mala("1E-" + veces(1000, '9')),
      mala("2#1" + veces(40, '0') + "#"),

      // An answer followed by more on the same line: the rest stays unread.
      ok("12 34", 12, " 34"),
      ok("12abc", 12, "abc"),
      ok("7\n8\n", 7, "\n8\n"),
      ok("42\r\n", 42, "\r\n"),
      ok("1.5", 1, ".5"),
      ok("12-3", 12, "-3"),
      ok("3+4", 3, "+4"),
      ok("12,5", 12, ",5"),
      ok("3_000 x", 3000, " x"),
      ok("16#F#G", 15, "G"),
      ok("16#F# 1", 15, " 1"),
      ok("5E2x", 500, "x"),
      ok("2#1#E3#", 8, "#"),
      ok("1E2E3", 100, "E3"),

      // No digits, a lone sign, a sign then a blank, letters.
      mala("abc", "abc"),
      mala("x1", "x1"),
      mala("#1#", "#1#"),
      mala("E3", "E3"),
      mala("+"),
      mala("-"),
      mala("- 5", " 5"),
      mala("+\n5", "\n5"),
      mala("+-5", "-5"),
      mala("--5", "-5"),
      mala(".5", ".5"),
      // Only blanks, tabs and line ends are skipped.
      mala("\f5", "\f5"),
      mala("\v5", "\v5"),

      // Underscores: leading, trailing, double.
      mala("_1", "_1"),
      mala("1_"),
      mala("1_ ", " "),
      mala("1__2", "_2"),
      mala("1_000_", ""),
      mala("1_x", "x"),
      mala("16#_F#", "_F#"),
      mala("16#F__F#", "_F#"),
      mala("16#F_#", "#"),
      mala("1E_2", "_2"),
      mala("1E2__0", "_0"),
      mala("1E2_"),

      // Bases outside 2 to 16.
      mala("0#0#", "0#"),
      mala("1#1#", "1#"),
      mala("17#1#", "1#"),
      mala("99999999999999999999#1#", "1#"),

      // Digits not of the base, or no digits in the based part.
      mala("2#102#", "2#"),
      mala("8#8#", "8#"),
      mala("10#A#", "A#"),
      mala("16#FG#", "G#"),
      mala("2##", "#"),
      mala("2#:", ":"),

      // A missing or mismatched closing character.
      mala("16#FF"),
      mala("16#FF 1", " 1"),
      mala("16#FF\n#", "\n#"),
      mala("16#FF:", ":"),
      mala("16:FF#", "#"),

      // An exponent without digits.
      mala("1E"),
      mala("1e"),
      mala("1E+"),
      mala("1E-"),
      mala("1Ex", "x"),
      mala("1E 2", " 2"),
      mala("1E+ 2", " 2"),
      mala("2#1#E"),

      // A negative exponent that leaves a fraction.
      mala("15E-1"),
      mala("1E-1"),
      mala("-5E-1"),
      mala("1010E-2"),
      mala("2#11#E-1"),  // 3/2
      mala("16#F#e-1"),

      // The end of input.
      fin(""),
      fin(" "),
      fin(" \t\r\n\n   "),
  };
}

// One read: what came of it, the value or the failure's message.
struct resultado {
  desenlace como;
  std::int32_t valor = 0;
  std::string mensaje;
};

resultado leer(rt::fuente& f) {
  try {
    return {desenlace::numero, rt::leer_entero(f), ""};
  } catch (const rt::respuesta_no_valida& e) {
    return {desenlace::mala, 0, e.what()};
  }
}

const std::string& mensaje_de_fin() {
  static const std::string m = [] {
    rt::fuente_texto vacia("");
    return leer(vacia).mensaje;
  }();
  return m;
}

// The failure's kind by its message: the end of input has one of its own.
resultado clasificado(resultado r) {
  if (r.como == desenlace::mala && r.mensaje == mensaje_de_fin()) r.como = desenlace::fin_de_entrada;
  return r;
}

std::string a_la_vista(const std::string& s) {
  std::string v;
  for (char c : s.size() > 60 ? s.substr(0, 60) + "..." : s) {
    if (c == '\n') v += "\\n";
    else if (c == '\r') v += "\\r";
    else if (c == '\t') v += "\\t";
    else if (c == '\f') v += "\\f";
    else if (c == '\v') v += "\\v";
    else v += c;
  }
  return v;
}

const char* nombre(desenlace d) {
  switch (d) {
    case desenlace::numero: return "numero";
    case desenlace::mala: return "respuesta mala";
    case desenlace::fin_de_entrada: return "fin de la entrada";
  }
  return "?";
}

TEST(LeerEntero, FinDeLaEntradaYRespuestaMalaSeDistinguen) {
  rt::fuente_texto x("x");
  EXPECT_FALSE(mensaje_de_fin().empty());
  EXPECT_NE(leer(x).mensaje, mensaje_de_fin());
}

TEST(LeerEntero, TablaDeFormas) {
  for (const caso& c : casos()) {
    SCOPED_TRACE("entrada \"" + a_la_vista(c.entrada) + "\"");
    rt::fuente_texto f(c.entrada);
    const resultado r = clasificado(leer(f));
    EXPECT_STREQ(nombre(r.como), nombre(c.esperado)) << r.mensaje;
    if (c.esperado == desenlace::numero) {
      EXPECT_EQ(r.valor, c.valor);
    }
    EXPECT_EQ(a_la_vista(std::string(f.resto())), a_la_vista(c.resto));
  }
}

// A run of reads from one source: each number, or where the run fails.
struct lectura {
  desenlace esperado;
  std::int32_t valor = 0;
};
constexpr lectura num(std::int32_t v) { return {desenlace::numero, v}; }
constexpr lectura falla{desenlace::mala};
constexpr lectura agotada{desenlace::fin_de_entrada};

void leer_en_serie(rt::fuente& f, const std::vector<lectura>& esperadas) {
  for (std::size_t i = 0; i < esperadas.size(); ++i) {
    SCOPED_TRACE("lectura " + std::to_string(i + 1));
    const resultado r = clasificado(leer(f));
    EXPECT_STREQ(nombre(r.como), nombre(esperadas[i].esperado)) << r.mensaje;
    if (esperadas[i].esperado == desenlace::numero) {
      EXPECT_EQ(r.valor, esperadas[i].valor);
    }
  }
}

TEST(LeerEntero, LecturasSucesivasDeUnaFuenteTomanUnNumeroCadaUna) {
  struct serie {
    std::string entrada;
    std::vector<lectura> lecturas;
  };
  const std::vector<serie> series = {
      {"12 34", {num(12), num(34), agotada}},
      {"5\n-7\n", {num(5), num(-7), agotada}},
      {"  1\n 2\r\n3", {num(1), num(2), num(3), agotada}},
      {"16#F# 2#1#E3\n", {num(15), num(8), agotada}},
      {"3+4", {num(3), num(4), agotada}},
      {"12abc", {num(12), falla}},
      {"1.5", {num(1), falla}},
  };
  for (const serie& s : series) {
    SCOPED_TRACE("entrada \"" + a_la_vista(s.entrada) + "\"");
    rt::fuente_texto f(s.entrada);
    leer_en_serie(f, s.lecturas);
  }
}

// A pipe whose read end a fuente_descriptor reads; the write end is closed
// once the test has written what the "user" types.
class Tuberia : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(extremos_), 0); }
  void TearDown() override {
    cerrar_escritura();
    ::close(extremos_[0]);
  }
  void escribir(const std::string& texto) { ASSERT_EQ(rt::escribir_todo(extremos_[1], texto), 0); }
  void cerrar_escritura() {
    if (extremos_[1] >= 0) ::close(extremos_[1]);
    extremos_[1] = -1;
  }
  int lectura() const { return extremos_[0]; }

 private:
  int extremos_[2] = {-1, -1};
};

TEST_F(Tuberia, DosRespuestasEnUnaLineaLaSegundaLecturaTomaElResto) {
  escribir("12 34\n");
  cerrar_escritura();
  rt::fuente_descriptor f(lectura());
  leer_en_serie(f, {num(12), num(34), agotada, agotada});
}

TEST_F(Tuberia, TrasUnaRespuestaLlegaElFinDeLaEntrada) {
  escribir("7\n");
  cerrar_escritura();
  rt::fuente_descriptor f(lectura());
  leer_en_serie(f, {num(7), agotada});
}

TEST_F(Tuberia, UnaEntradaVaciaEsElFinDeLaEntrada) {
  cerrar_escritura();
  rt::fuente_descriptor f(lectura());
  leer_en_serie(f, {agotada});
}

TEST_F(Tuberia, UnNumeroPartidoEntreDosLlenadosDelBufferSeLeeEntero) {
  // The source's buffer takes 4096 bytes per read: the first read ends
  // inside "123456".
  escribir(std::string(4094, ' ') + "123456 -7\n16#F#");
  cerrar_escritura();
  rt::fuente_descriptor f(lectura());
  leer_en_serie(f, {num(123456), num(-7), num(15), agotada});
}

TEST_F(Tuberia, LoQueSigueAUnaRespuestaMalaNoSeConsume) {
  escribir("12abc\n");
  cerrar_escritura();
  rt::fuente_descriptor f(lectura());
  leer_en_serie(f, {num(12), falla});
  EXPECT_EQ(f.mirar(), 'a');
}

TEST(FuenteDescriptor, UnFalloDeLecturaNoPasaPorFinDeLaEntrada) {
  rt::fuente_descriptor f(-1);
  EXPECT_THROW(rt::leer_entero(f), std::system_error);
}

// Standard input replaced by a pipe for one test. The source behind
// preguntar() keeps its own buffer for the whole process, so only this test
// may read standard input.
TEST(Preguntar, EscribeLaPreguntaLeeDeLaEntradaEstandarYCierraLaLinea) {
  int extremos[2];
  ASSERT_EQ(::pipe(extremos), 0);
  ASSERT_EQ(rt::escribir_todo(extremos[1], "  5 7\n"), 0);
  ::close(extremos[1]);
  const int entrada_original = ::dup(STDIN_FILENO);
  ASSERT_GE(entrada_original, 0);
  ASSERT_EQ(::dup2(extremos[0], STDIN_FILENO), STDIN_FILENO);
  ::close(extremos[0]);

  apoyo::consola_falsa consola;
  std::int32_t primera = 0, segunda = 0;
  bool fallo_al_final = false;
  {
    rt::usar_consola uso(consola);
    primera = rt::preguntar("Uno: ");
    segunda = rt::preguntar("Dos: ");
    try {
      rt::preguntar("Tres: ");
    } catch (const rt::respuesta_no_valida&) {
      fallo_al_final = true;
    }
  }
  ::dup2(entrada_original, STDIN_FILENO);
  ::close(entrada_original);

  EXPECT_EQ(primera, 5);
  EXPECT_EQ(segunda, 7);
  EXPECT_TRUE(fallo_al_final);
  EXPECT_EQ(consola.piezas(), (std::vector<std::string>{"Uno: ", "\n", "Dos: ", "\n", "Tres: "}));
}

}  // namespace
