// consuproducsemaforo, one-slot variant: producers and consumers pass items
// through the single slot `buffer`, ordered by two counting semaphores:
// huecovacio (free places, starts at 1) and huecolleno (stored items not yet
// taken, starts at 0). Stores and extractions so strictly alternate.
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
#include "tarea.h"
#include "tsemaforo.h"

namespace consuproducsemaforo {

extern std::int32_t buffer;  // the slot: the item stored last; guarded by the protocol
extern tsemaforo::semaforo huecovacio;
extern tsemaforo::semaforo huecolleno;

// What the protocol works on. The program's is del_programa.
struct estado {
  tsemaforo::semaforo& huecovacio;
  tsemaforo::semaforo& huecolleno;
  std::int32_t& buffer;
};
extern const estado del_programa;

class productor final : public rt::tarea {
 public:
  explicit productor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // base id * 1000, contador 0, its generator of 1 to 2
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: pause, the next item and its production line, then
  // store it in the slot and write its store line. A failure after the store
  // still announces the item.
  void ciclo(const estado& e = del_programa);

  const std::int32_t id;

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::int32_t base = 0;
  std::int32_t contador = 0;
  std::optional<rt::generador> r;
};

class consumidor final : public rt::tarea {
 public:
  explicit consumidor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // its generator of 1 to 2
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: take the item from the slot and write its extract
  // line, then pause and write its report line. A failure after the take
  // still frees the slot.
  void ciclo(const estado& e = del_programa);

  const std::int32_t id;

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::int32_t item = 0;  // taken in the current pass
  std::optional<rt::generador> r;
};

// The workers created last; written by iniciar, read by nothing.
extern productor* pp;
extern consumidor* pc;

// Called once, by the main procedure: creates and starts producers
// 1..numproductores, then consumers 1..numconsumidores (none for a count of
// zero or less), each started once the one before has finished its set-up.
void iniciar(std::int32_t numproductores, std::int32_t numconsumidores);

}  // namespace consuproducsemaforo
