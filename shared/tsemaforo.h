// Counting semaphore served by a thread of its own.
//
// wait() is served only while the count is above 0 and lowers it by 1; send()
// raises it by 1. Each returns once the server has served it. Callers of one
// request are served in arrival order; while the count is above 0, queued
// wait() callers go before queued send() callers. A send() at the count's
// ceiling, 2147483647, waits until a wait() has lowered it.
//
// What a task wrote before its request was served is visible to every task
// whose request on the same semaphore is served later, once that request has
// returned.
//
// The server ends by itself once the main procedure has returned or failed and
// no task is left that could call it; a request to an ended semaphore fails at
// once with rt::servidor_terminado. Semaphores are never destroyed.
//
// Two ways to make one:
//   semaforo huecovacio{1, "huecovacio"};   // program-wide, at namespace scope:
//                                           // started by module initialisation
//   psemaforo s = nuevo_semaforo(1, "tenedor");  // on the heap, started at once;
//                                                // comes back once it holds its count
// Names are for diagnostics only and never reach any output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "programa.h"

namespace rt {
template <std::size_t>
class servidor;
}

namespace tsemaforo {

class semaforo;
using psemaforo = semaforo*;

class semaforo : private rt::objeto_de_modulo {
 public:
  // Program-wide; valorinicial 0 to 2147483647, nombre of static storage.
  semaforo(std::int32_t valorinicial, std::string_view nombre) noexcept;

  void wait();
  void send();

 private:
  class servidor;
  friend psemaforo nuevo_semaforo(std::int32_t, std::string_view);
  friend struct acceso_para_pruebas;  // defined by the tests alone
  struct en_el_monton {};
  semaforo(std::int32_t valorinicial, std::string_view nombre, en_el_monton);

  rt::tarea& crear() override;
  std::string_view nombre_de_tarea() const noexcept override { return nombre_; }

  const std::int32_t valorinicial_;
  std::string_view nombre_;        // program-wide ones only; the task keeps its own copy
  rt::servidor<2>* s_ = nullptr;  // made at creation, never freed
};

// Throws std::invalid_argument for a negative count, std::system_error when no
// thread can be made.
psemaforo nuevo_semaforo(std::int32_t valorinicial, std::string_view nombre);

}  // namespace tsemaforo
