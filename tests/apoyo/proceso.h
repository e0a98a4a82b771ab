// Runs a whole program as a child process, for the tests that watch programs
// from outside: feeds its standard input, collects what it writes and ends it
// after a time limit when it has not ended by itself.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace apoyo {

struct opciones {
  std::string entrada;                 // written to its standard input, which is then closed
  std::chrono::milliseconds limite{3000};  // killed (SIGKILL) when still running after this
  std::string directorio;              // working directory; empty: the test's own
  bool sin_salida = false;             // started with standard output closed
};

struct resultado {
  std::string salida;   // standard output, all of it up to the end or the kill
  std::string errores;  // standard error
  bool termino = false; // ended by itself within the limit
  int estado = -1;      // its exit status, when it ended by exiting
  int senal = 0;        // the signal that ended it, when one did (SIGKILL: killed at the limit)
  std::chrono::milliseconds duracion{0};
};

resultado ejecutar(const std::string& programa, const opciones& o);

// Splits text into lines without their line ends; a last line without one is kept.
std::vector<std::string> lineas(const std::string& texto);

}  // namespace apoyo
