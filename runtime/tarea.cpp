#include "tarea.h"

#include <pthread.h>

#include <cstddef>

#include "detalle/vida.h"

namespace rt {
namespace {

void nombrar_hilo(const std::string& nombre) {
  char corto[16] = {};
  nombre.copy(corto, sizeof corto - 1);
  pthread_setname_np(pthread_self(), corto);  // a name is a diagnostic aid; failing is harmless
}

// A failure that ends the task: reported when it asks to be, counted always.
void acabar_por_fallo() noexcept {
  try {
    throw;
  } catch (const fallo_con_aviso& f) {
    detalle::informar(f.what());
  } catch (...) {
  }
  detalle::fallo_en_tarea();
}

}  // namespace

void tarea::cuerpo() {
  nombrar_hilo(nombre_);
  try {
    preparar();
  } catch (...) {
    avisar_preparada();  // the starter goes on either way
    acabar_por_fallo();
    return;
  }
  avisar_preparada();
  try {
    ejecutar();
  } catch (...) {
    acabar_por_fallo();
  }
}

void tarea::lanzar(std::string_view nombre) {
  nombre_ = nombre;
  detalle::lanzar_hilo(*this, fin_, [this] { cuerpo(); });
}

void tarea::avisar_preparada() {
  std::lock_guard l(mu_);
  preparada_ = true;
  cv_.notify_one();  // under the lock: the starter may otherwise see the flag and go on first
}

void tarea::esperar_preparacion() {
  std::unique_lock l(mu_);
  cv_.wait(l, [this] { return preparada_; });
}

void arrancar(tarea& t, std::string_view nombre) {
  t.lanzar(nombre);
  t.esperar_preparacion();
}

void arrancar_juntas(std::span<const inicio> tareas) {
  std::size_t lanzadas = 0;
  try {
    for (; lanzadas < tareas.size(); ++lanzadas) tareas[lanzadas].t->lanzar(tareas[lanzadas].nombre);
  } catch (...) {
    for (std::size_t i = 0; i < lanzadas; ++i) tareas[i].t->esperar_preparacion();
    throw;
  }
  for (const inicio& i : tareas) i.t->esperar_preparacion();
}

}  // namespace rt
