// Console output: the shortest decimal form and the text image of integers,
// one piece per write, and the real console reaching standard output at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "consola.h"
#include "falsos.h"

namespace {

// The lowest value has no positive counterpart in 32 bits, so a conversion that negates first
// would overflow on it.
constexpr std::int32_t minimo = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t maximo = std::numeric_limits<std::int32_t>::max();

struct entero_y_textos {
  std::int32_t numero;
  const char* decimal;  // rt::escribir
  const char* imagen;   // rt::imagen
};

// Both texts agree for negative numbers, where the sign stands in the blank's place; zero counts
// as non-negative, so its image is " 0".
constexpr entero_y_textos enteros[] = {
    {0, "0", " 0"},
    {7, "7", " 7"},
    {1001, "1001", " 1001"},
    {-1, "-1", "-1"},
    {-7, "-7", "-7"},
    {-1000, "-1000", "-1000"},
    {maximo, "2147483647", " 2147483647"},
    {minimo, "-2147483648", "-2147483648"},
};

TEST(Consola, LaImagenLlevaUnBlancoDelanteSiNoEsNegativo) {
  for (const auto& e : enteros) {
    SCOPED_TRACE(e.numero);
    EXPECT_EQ(rt::imagen(e.numero), e.imagen);
  }
}

TEST(Consola, UnEnteroSeEscribeEnSuFormaDecimalMasCortaComoUnaPieza) {
  for (const auto& e : enteros) {
    SCOPED_TRACE(e.numero);
    // A fresh recorder for each number, so the single piece expected below can only come from this
    // one.
    apoyo::consola_falsa consola;
    {
      rt::usar_consola uso(consola);
      rt::escribir(e.numero);
    }
    EXPECT_EQ(consola.piezas(), std::vector<std::string>{e.decimal});
  }
}

TEST(Consola, CadaTextoYCadaFinDeLineaEsUnaPieza) {
  apoyo::consola_falsa consola;
  {
    rt::usar_consola uso(consola);
    rt::escribir("    Producido: ");
    rt::escribir(std::int32_t{1001});
    rt::nueva_linea();
    // The image's leading blank travels in the same piece as its digit: " 3", not " " and "3".
    rt::escribir(rt::imagen(3));
    rt::nueva_linea();
  }
  EXPECT_EQ(consola.piezas(),
            (std::vector<std::string>{"    Producido: ", "1001", "\n", " 3", "\n"}));
}

// Nested replacements must unwind one level at a time: "c" has to reach the outer recorder, not
// the inner one or the real console.
TEST(Consola, AlSalirDeSuAmbitoVuelveLaConsolaAnterior) {
  apoyo::consola_falsa fuera, dentro;
  {
    rt::usar_consola uso_fuera(fuera);
    rt::escribir("a");
    {
      rt::usar_consola uso_dentro(dentro);
      rt::escribir("b");
    }
    rt::escribir("c");
  }
  EXPECT_EQ(fuera.piezas(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(dentro.piezas(), (std::vector<std::string>{"b"}));
}

// Standard output replaced by a pipe for the body of the test: what the real
// console writes must be in the pipe at once, with nothing held back.
TEST(Consola, LaConsolaRealEscribeEnLaSalidaEstandarSinRetenerNada) {
  int extremos[2];
  ASSERT_EQ(::pipe(extremos), 0);
  // Non-blocking, so that reading an empty pipe fails at once instead of hanging the test if a
  // write end is still open.
  ASSERT_EQ(::fcntl(extremos[0], F_SETFL, O_NONBLOCK), 0);
  // Empties what stdio already holds into the original output; flushed later, it could land in the
  // pipe and spoil the comparison.
  std::fflush(stdout);
  const int salida_original = ::dup(STDOUT_FILENO);
  ASSERT_GE(salida_original, 0);
  ASSERT_EQ(::dup2(extremos[1], STDOUT_FILENO), STDOUT_FILENO);

  // Nothing is flushed between these writes and the restoring of descriptor 1, so text kept in a
  // stdio buffer would be missing from the pipe.
  rt::escribir("Consumidor ");
  rt::escribir(std::int32_t{-12});
  rt::nueva_linea();

  ::dup2(salida_original, STDOUT_FILENO);
  ::close(salida_original);
  ::close(extremos[1]);
  std::string llegado;
  char buf[256];
  ssize_t n;
  while ((n = ::read(extremos[0], buf, sizeof buf)) > 0) llegado.append(buf, static_cast<std::size_t>(n));
  ::close(extremos[0]);
  EXPECT_EQ(llegado, "Consumidor -12\n");
}

// Standard output closed: the piece fails in the writing task, with the
// write's cause.
TEST(Consola, UnaEscrituraFallidaSeDenunciaEnQuienEscribe) {
  std::fflush(stdout);
  const int salida_original = ::dup(STDOUT_FILENO);
  ASSERT_GE(salida_original, 0);
  ::close(STDOUT_FILENO);
  int codigo = 0;
  try {
    rt::escribir("x");
  } catch (const std::system_error& e) {
    codigo = e.code().value();
  }
  ::dup2(salida_original, STDOUT_FILENO);
  ::close(salida_original);
  EXPECT_EQ(codigo, EBADF);
}

}  // namespace
