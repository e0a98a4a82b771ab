// Internal to the runtime: the program's life, from its name to its end.
//
// It knows every task's thread, counts the clients (the main procedure, until
// it has returned or failed, and every task that keeps the program alive) and
// ends the servers that end with the program once no client is left. Safe to
// call from any thread; made on first use and never destroyed, so it is there
// for tasks started during static initialisation and for tasks that still run
// while the process exits.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "tarea.h"

namespace rt::detalle {

// The name that begins every failure report; set once by programa(), before
// any task starts.
void nombrar_programa(std::string_view nombre);

// One line on standard error: the program's name, ": " and causa. A failing
// write is ignored: there is nowhere else to say it.
void informar(std::string_view causa) noexcept;

// Starts a thread that runs cuerpo for task t, which keeps the program alive
// unless f is fin::con_el_programa. Throws std::system_error when no thread
// can be made; nothing is then counted.
void lanzar_hilo(tarea& t, fin f, std::function<void()> cuerpo);

// The task on the calling thread ended through a failure.
void fallo_en_tarea() noexcept;

// A server that ends with the program, made known before it starts.
// fin_del_programa() is called once, from whichever thread ends the last
// client, when the end condition holds.
class servidor_que_termina {
 public:
  virtual void fin_del_programa() = 0;

 protected:
  ~servidor_que_termina() = default;
};
void registrar(servidor_que_termina& s);

// The main procedure has returned or failed.
void fin_del_principal();

// Joins every task, also those started while it waits. True when none ended
// through a failure.
bool esperar_tareas();

// Every task started and not joined yet, in the order of their starts.
std::vector<tarea*> tareas_arrancadas();

}  // namespace rt::detalle
