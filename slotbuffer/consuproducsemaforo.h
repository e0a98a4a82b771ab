// consuproducsemaforo, one-slot variant: producers and consumers pass items
// through the single slot `buffer`, ordered by two counting semaphores:
// huecovacio (free places, starts at 1) and huecolleno (stored items not yet
// taken, starts at 0). Stores and extractions so strictly alternate.
//
// The main procedure calls iniciar once, from the main thread. Each worker
// runs its cycle (producir / consumir) for ever over the program-wide
// objects; a test may run the same cycles from threads of its own over an
// estado of its own (each thread with its own numerador and generador).
//
// Guarding: buffer is touched only between a producer's wait on huecovacio
// and its send on huecolleno, or between a consumer's wait on huecolleno and
// its send on huecovacio; at most one worker is there at a time. A served
// request orders memory as a lock does, so the slot needs nothing more. The
// console is not locked: pieces of other lines may come between the pieces
// of a line, but store and extract lines, written inside the protected step,
// never mix with each other.
#pragma once

#include <cstdint>
#include <optional>

#include "azar.h"
#include "productores_consumidores.h"
#include "tarea.h"
#include "tsemaforo.h"

namespace consuproducsemaforo {

extern std::int32_t buffer;  // the slot: the item stored last; guarded by the protocol
extern tsemaforo::semaforo huecovacio;
extern tsemaforo::semaforo huecolleno;

// What one run of the protocol works on. The program's is del_programa.
struct estado {
  tsemaforo::semaforo& huecovacio;
  tsemaforo::semaforo& huecolleno;
  std::int32_t& buffer;
};
extern const estado del_programa;

// One pass of a producer's loop: pause 1 or 2 s, next item, its production
// line, then store it in the slot and write its store line.
void producir(productores_consumidores::numerador& n, rt::generador& r,
              const estado& e = del_programa);

// One pass of a consumer's loop: take the item from the slot into dato and
// write its extract line, then pause 1 or 2 s and write its report line.
void consumir(std::int32_t id, std::int32_t& dato, rt::generador& r,
              const estado& e = del_programa);

class productor final : public rt::tarea {
 public:
  explicit productor(std::int32_t id) noexcept : id_(id) {}

 private:
  void preparar() override;
  void ejecutar() override;

  const std::int32_t id_;
  productores_consumidores::numerador numerador_{0};  // base id*1000, set up in preparar
  std::optional<rt::generador> r_;
};

class consumidor final : public rt::tarea {
 public:
  explicit consumidor(std::int32_t id) noexcept : id_(id) {}

 private:
  void preparar() override;
  void ejecutar() override;

  const std::int32_t id_;
  std::int32_t dato_ = 0;  // the item taken in the current pass
  std::optional<rt::generador> r_;
};

// The workers created last; written by iniciar, read by nothing.
extern productor* pp;
extern consumidor* pc;

// Creates and starts producers 1..numproductores, then consumers
// 1..numconsumidores (none for a count of zero or less), each started once
// the one before has finished its set-up. Main thread only, once.
void iniciar(std::int32_t numproductores, std::int32_t numconsumidores);

}  // namespace consuproducsemaforo
