// The run of a program, from module initialisation to the end of the process.
//
// main() of every program is
//     int main() { rt::programa("nombre", principal); }
// which, in this order:
//   1. finishes module initialisation: the tasks of program-wide objects
//      (objeto_de_modulo, linked in during static initialisation) are made and
//      started together, and it waits until each has finished its set-up;
//   2. runs the main procedure;
//   3. waits for every task that the program created: for ever while one of
//      them runs. Servers that end with the program end once the main
//      procedure has returned or failed and no other task is left;
//   4. ends the process: status 1 with a one-line report on standard error
//      ("nombre: cause") when the main procedure failed, status 1 when a task
//      ended through a failure, status 0 otherwise. No destructor of a
//      program-wide object runs, since tasks may still use them.
#pragma once

#include <string_view>

#include "tarea.h"

namespace rt {

[[noreturn]] void programa(std::string_view nombre, void (*principal)());

// A program-wide object with a task of its own (a semaphore). Its constructor,
// run during static initialisation, only hands it to diferir(); programa()
// then calls crear() for each in declaration order and starts all the tasks
// together. Objects of this kind are never destroyed while the process runs.
class objeto_de_modulo {
 public:
  objeto_de_modulo(const objeto_de_modulo&) = delete;
  objeto_de_modulo& operator=(const objeto_de_modulo&) = delete;

 protected:
  objeto_de_modulo() = default;
  ~objeto_de_modulo() = default;

  // Makes the task, not started yet.
  virtual tarea& crear() = 0;
  virtual std::string_view nombre_de_tarea() const noexcept = 0;

 private:
  friend void inicializar_modulos();
  friend void diferir(objeto_de_modulo&) noexcept;
  objeto_de_modulo* siguiente_ = nullptr;
};

// Links o into the list that module initialisation starts; no allocation.
void diferir(objeto_de_modulo& o) noexcept;

// Step 1 of programa(). Exposed for test programs that drive the steps.
void inicializar_modulos();

}  // namespace rt
