// Reading an answer at a prompt: one whole number.
//
// Syntax: blanks, tabs and line ends are skipped; then an optional "+" or
// "-"; decimal digits, single underscores allowed between them; optionally a
// based part ("#" or ":", digits of that base, the same closing character; the
// decimal digits before it give the base, 2 to 16; digits in either case);
// optionally an exponent ("E" or "e", an optional sign, digits), a power of
// the base (of 10 without a based part) that multiplies the value. Reading
// stops at the first character that cannot continue the number and leaves it
// for the next read. The number must be whole and within the 32-bit signed
// range.
//
// Not thread-safe: the main procedure alone reads answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

// A bad answer or the end of input.
class respuesta_no_valida : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Characters one at a time, with one character of look-ahead.
class fuente {
 public:
  virtual int mirar() = 0;     // the next character, or -1 at the end of input
  virtual void avanzar() = 0;  // consume the character that mirar() gave

 protected:
  ~fuente() = default;
};

class fuente_texto final : public fuente {
 public:
  explicit fuente_texto(std::string_view texto) noexcept : texto_(texto) {}
  int mirar() override;
  void avanzar() override;
  std::string_view resto() const noexcept { return texto_.substr(pos_); }

 private:
  std::string_view texto_;
  std::size_t pos_ = 0;
};

// Reads a file descriptor through a buffer of its own, so that what follows
// an answer stays for the next read.
class fuente_descriptor final : public fuente {
 public:
  explicit fuente_descriptor(int fd) noexcept : fd_(fd) {}
  int mirar() override;  // throws std::system_error when the read fails
  void avanzar() override;

 private:
  int fd_;
  char buf_[4096];
  std::size_t pos_ = 0, fin_ = 0;
  bool agotada_ = false;
};

std::int32_t leer_entero(fuente& f);  // throws respuesta_no_valida
std::int32_t leer_respuesta();        // leer_entero on standard input

// A question at the console: writes the prompt (no line end), reads the answer
// from standard input, then writes one line end.
std::int32_t preguntar(std::string_view pregunta);

}  // namespace rt
