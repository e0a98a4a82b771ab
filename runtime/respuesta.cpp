#include "respuesta.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "consola.h"

namespace rt {

int fuente_texto::mirar() {
  return pos_ < texto_.size() ? static_cast<unsigned char>(texto_[pos_]) : -1;
}
void fuente_texto::avanzar() {
  if (pos_ < texto_.size()) ++pos_;
}

int fuente_descriptor::mirar() {
  while (pos_ == fin_ && !agotada_) {
    ssize_t n = ::read(fd_, buf_, sizeof buf_);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "lectura de la entrada");
    }
    pos_ = 0;
    fin_ = static_cast<std::size_t>(n);
    agotada_ = n == 0;
  }
  return pos_ < fin_ ? static_cast<unsigned char>(buf_[pos_]) : -1;
}
void fuente_descriptor::avanzar() {
  if (pos_ < fin_) ++pos_;
}

namespace {

// Blanks, tabs and line ends ("\n", or "\r\n" from a CRLF terminal or file).
bool es_blanco(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The digit's value, or 16 when c is no digit of any base.
int valor_de_digito(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 16;
}

[[noreturn]] void no_es_un_numero() {
  throw respuesta_no_valida("respuesta no valida: se esperaba un numero entero");
}

constexpr std::int64_t tope = std::int64_t{1} << 40;  // beyond every 32-bit value

// A value m * base^k kept with the trailing zero digits apart (m not a
// multiple of base, or 0), so that a negative exponent can be judged exactly
// and a long literal never overflows.
struct mantisa {
  std::int64_t m = 0;   // saturates at tope
  std::int64_t ceros = 0;  // trailing zero digits not yet in m; saturates at tope

  void digito(int d, int base) {
    if (d == 0) {
      if (m != 0 && ceros < tope) ++ceros;
      return;
    }
    for (std::int64_t i = 0; i <= ceros && m < tope; ++i) m *= base;
    m = m < tope ? m + d : tope;
    ceros = 0;
  }
};

// Digits of the base with single underscores between them; at least one.
template <class Digito>
void numeral(fuente& f, int base, Digito al_leer) {
  if (valor_de_digito(f.mirar()) >= base) no_es_un_numero();
  for (;;) {
    int d = valor_de_digito(f.mirar());
    if (d < base) {
      f.avanzar();
      al_leer(d);
    } else if (f.mirar() == '_') {
      f.avanzar();
      if (valor_de_digito(f.mirar()) >= base) no_es_un_numero();
    } else {
      return;
    }
  }
}

}  // namespace

std::int32_t leer_entero(fuente& f) {
  while (es_blanco(f.mirar())) f.avanzar();
  if (f.mirar() < 0) throw respuesta_no_valida("fin de la entrada: se esperaba un numero entero");

  bool negativo = false;
  if (f.mirar() == '+' || f.mirar() == '-') {
    negativo = f.mirar() == '-';
    f.avanzar();
  }

  mantisa v;
  std::int64_t decimal = 0;  // the decimal numeral itself, should it give the base
  numeral(f, 10, [&](int d) {
    v.digito(d, 10);
    decimal = decimal < tope ? decimal * 10 + d : tope;
  });

  int base = 10;
  if (f.mirar() == '#' || f.mirar() == ':') {
    int cierre = f.mirar();
    f.avanzar();
    if (decimal < 2 || decimal > 16) no_es_un_numero();
    base = static_cast<int>(decimal);
    v = mantisa{};
    numeral(f, base, [&](int d) { v.digito(d, base); });
    if (f.mirar() != cierre) no_es_un_numero();
    f.avanzar();
  }

  std::int64_t exponente = 0;
  if (f.mirar() == 'E' || f.mirar() == 'e') {
    f.avanzar();
    bool exp_negativo = false;
    if (f.mirar() == '+' || f.mirar() == '-') {
      exp_negativo = f.mirar() == '-';
      f.avanzar();
    }
    numeral(f, 10, [&](int d) { exponente = exponente < tope ? exponente * 10 + d : tope; });
    if (exp_negativo) exponente = -exponente;
  }

  if (v.m == 0) return 0;
  std::int64_t k = v.ceros + exponente;
  // m is no multiple of the base, so a negative power leaves a fraction.
  if (k < 0) no_es_un_numero();
  const std::int64_t limite = negativo ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t valor = v.m;
  for (std::int64_t i = 0; i < k && valor <= limite; ++i) valor *= base;
  if (valor > limite)
    throw respuesta_no_valida("respuesta no valida: el numero no cabe en un entero de 32 bits");
  return static_cast<std::int32_t>(negativo ? -valor : valor);
}

std::int32_t leer_respuesta() {
  static fuente_descriptor entrada(STDIN_FILENO);
  return leer_entero(entrada);
}

std::int32_t preguntar(std::string_view pregunta) {
  escribir(pregunta);
  std::int32_t respuesta = leer_respuesta();
  nueva_linea();
  return respuesta;
}

}  // namespace rt
