// consuproducsemaforo, queue variant: producers and consumers pass items
// through the shared first-in-first-out queue `cola`, which holds at most
// 1000000 of them, ordered by three counting semaphores: huecovacio (free
// places, starts at 1000000), huecolleno (stored items not yet claimed,
// starts at 0) and mutexbuff (use of the queue, starts at 1).
//
// Guarding: the queue (cola and its nodes) is used only while mutexbuff is
// held; iniciar sets cola before any worker exists. A served request orders
// memory as a lock does, so the queue needs nothing more. A worker takes
// huecovacio or huecolleno before mutexbuff and gives mutexbuff back before
// it signals the other one, so the two kinds never block each other for good.
// The console is not locked: pieces of other lines may come between the
// pieces of a line, but store and extract lines, written while mutexbuff is
// held, never mix with each other.
#pragma once

#include <cstdint>
#include <optional>

#include "azar.h"
#include "cola_dinamica.h"
#include "tarea.h"
#include "tsemaforo.h"

namespace consuproducsemaforo {

using c = cola_dinamica::cola_dinamica<std::int32_t>;

extern tsemaforo::semaforo huecovacio;
extern tsemaforo::semaforo huecolleno;
extern tsemaforo::semaforo mutexbuff;
extern c::cola* cola;  // null until iniciar; guarded by mutexbuff afterwards

// What the protocol works on. The program's is del_programa.
struct estado {
  tsemaforo::semaforo& huecovacio;
  tsemaforo::semaforo& huecolleno;
  tsemaforo::semaforo& mutexbuff;
  c::cola*& cola;  // must refer to a queue before the first pass
};
extern const estado del_programa;

class productor final : public rt::tarea {
 public:
  explicit productor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // base id * 1000, contador 0, its generator of 1 to 2
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: pause, the next item and its production line, then
  // append it to the queue and write its store line. A failure gives back
  // mutexbuff and announces the item if it was stored, else gives its place
  // back.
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
  // One pass of its loop: take the oldest item and write its extract line
  // (item keeps its value should the queue be empty), then pause and write
  // its report line. A failure after the take still gives back mutexbuff and
  // frees the place.
  void ciclo(const estado& e = del_programa);

  const std::int32_t id;

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::int32_t item = 0;  // the item extracted last
  std::optional<rt::generador> r;
};

// The workers created last; written by iniciar, read by nothing.
extern productor* pp;
extern consumidor* pc;

// Called once, by the main procedure: makes the queue, then creates and
// starts producers 1..numproductores and consumers 1..numconsumidores (none
// for a count of zero or less), each started once the one before has
// finished its set-up.
void iniciar(std::int32_t numproductores, std::int32_t numconsumidores);

}  // namespace consuproducsemaforo
