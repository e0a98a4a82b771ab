// Console output of every program.
//
// Each call writes one piece (a fixed text, a number, a line end) with one
// write of its own, unbuffered, so a piece appears whole and at once also when
// standard output is a pipe or a file. Pieces of different tasks may
// interleave; a piece never splits. Safe to call from any task.
//
// A failed write (other than an interrupted one, which is retried) throws
// std::system_error in the calling task. A write to a pipe that nobody reads
// any more ends the process by SIGPIPE, as usual for console programs: a
// program piped into head stops when head does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

void escribir(std::string_view texto);
void escribir(std::int32_t numero);  // shortest decimal form: "-5", "0", "1001"
void nueva_linea();

// The integer's text image: one leading blank for values that are not
// negative (" 1003"), the minus sign otherwise ("-7").
std::string imagen(std::int32_t numero);

// Where pieces go. The real one writes to a file descriptor; tests install a
// recording one for their scope (usar_consola).
class salida {
 public:
  virtual void pieza(std::string_view texto) = 0;

 protected:
  ~salida() = default;
};

// Makes s the console of every task until the object goes out of scope.
class usar_consola {
 public:
  explicit usar_consola(salida& s) noexcept;
  ~usar_consola();
  usar_consola(const usar_consola&) = delete;
  usar_consola& operator=(const usar_consola&) = delete;

 private:
  salida* anterior_;
};

}  // namespace rt
