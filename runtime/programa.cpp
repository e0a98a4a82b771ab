/*
 * Starts the module tasks, runs the main procedure, waits for the tasks and exits. A failure in
 * the first two steps becomes a text that is held back until the wait is over, so tasks already
 * started go on meanwhile.
 */
#include "programa.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "consola.h"
#include "vida.h"

namespace rt {
namespace {

// Program-wide objects with tasks, in declaration order; filled during static
// initialisation, so constant-initialised.
constinit objeto_de_modulo* primero = nullptr;
constinit objeto_de_modulo* ultimo = nullptr;

// Rethrows the exception being handled to sort it by type, so call it only inside a catch block.
std::string informe(std::string_view programa) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return std::string(programa) + ": memoria agotada";
  } catch (const std::exception& e) {
    return std::string(programa) + ": " + e.what();
  } catch (...) {
    return std::string(programa) + ": fallo desconocido";
  }
}

}  // namespace

void diferir(objeto_de_modulo& o) noexcept {
  if (ultimo) ultimo->siguiente_ = &o;
  else primero = &o;
  ultimo = &o;
}

void inicializar_modulos() {
  std::vector<inicio> tareas;
  for (objeto_de_modulo* o = primero; o; o = o->siguiente_)
    tareas.push_back({&o->crear(), o->nombre_de_tarea(), o->clase_de_tarea()});
  primero = ultimo = nullptr;
  arrancar_juntas(tareas);
}

void programa(std::string_view nombre, void (*principal)()) {
  std::string fallo;
  try {
    inicializar_modulos();
    principal();
  } catch (...) {
    fallo = informe(nombre);
  }
  // The main procedure counts as a client until this call. Without it the count stays above 0, the
  // servers are never told to end and the wait below never returns.
  detalle::fin_del_principal();
  bool tareas_sanas = detalle::esperar_tareas();
  if (!fallo.empty()) {
    fallo += '\n';
    try {
      escribir_todo(STDERR_FILENO, fallo);
    } catch (...) {
    }
    std::_Exit(1);
  }
  std::_Exit(tareas_sanas ? 0 : 1);
}

}  // namespace rt
