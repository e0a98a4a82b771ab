#include "programa.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#include "detalle/vida.h"

namespace rt {
namespace {

// Program-wide objects with tasks, in declaration order; filled during static
// initialisation, so constant-initialised.
constinit objeto_de_modulo* primero = nullptr;
constinit objeto_de_modulo* ultimo = nullptr;

// What the report says of a failure; valid while f lives.
const char* causa(const std::exception_ptr& f) noexcept {
  try {
    std::rethrow_exception(f);
  } catch (const std::bad_alloc&) {
    return "memoria agotada";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "fallo desconocido";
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
  for (objeto_de_modulo* o = primero; o; o = o->siguiente_) tareas.push_back({&o->crear(), o->nombre_de_tarea()});
  primero = ultimo = nullptr;
  arrancar_juntas(tareas);
}

void programa(std::string_view nombre, void (*principal)()) {
  detalle::nombrar_programa(nombre);
  std::exception_ptr fallo;
  try {
    inicializar_modulos();
    principal();
  } catch (...) {
    fallo = std::current_exception();
  }
  detalle::fin_del_principal();
  const bool tareas_sanas = detalle::esperar_tareas();
  if (fallo) {
    detalle::informar(causa(fallo));  // only now: the report follows the wait for the tasks
    std::_Exit(1);
  }
  std::_Exit(tareas_sanas ? 0 : 1);
}

}  // namespace rt
