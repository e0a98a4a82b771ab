#include <cstdint>

#include "consola.h"
#include "lectoresescritores.h"
#include "programa.h"
#include "respuesta.h"

namespace {

// Asks for the writers first, then the readers; iniciar takes them the other
// way round.
void principal() {
  std::int32_t numescritores = rt::preguntar("Indique el numero de Escritores: ");
  std::int32_t numlectores = rt::preguntar("Indique el numero de Lectores:   ");
  rt::nueva_linea();
  lectoresescritores::iniciar(numlectores, numescritores);
}

}  // namespace

int main() { rt::programa("readerswriters", principal); }
