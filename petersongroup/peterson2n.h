// Producers and consumers taking turns on one shared queue under one lock
// over all of them: the N-task form of Peterson's algorithm (the filter lock)
// over the vectors vestprocesos and vultprocesos, busy waiting alone.
//
// Slots: producer id owns slot id (1 to P), consumer id owns slot P + id
// (P + 1 to P + C). The lock has N = P + C levels, 1 to N. Only a slot's owner
// stores its level; every worker stores the levels' marks. All elements are
// atomic with sequentially consistent loads and stores, and the lock rests on
// their single total order.
//
// Counts below zero are read as zero, so every worker that runs has a slot and
// the lock spans every worker that runs.
//
// iniciar is called once, by the main procedure, before any worker exists.
// iniciaestado (its first steps) is also for tests, which then drive entrar,
// salir and the workers' turnos from threads of their own; never while a
// worker or another caller of the lock runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "azar.h"
#include "cola_dinamica.h"
#include "productores_consumidores.h"
#include "tarea.h"

namespace peterson2n {

using c = cola_dinamica::cola_dinamica<std::int32_t>;

// Atomic 32-bit integers with the bounds 1 to ultimo() (none when that is
// below 1), on the heap. Sequentially consistent loads and stores.
class vector {
 public:
  explicit vector(std::int32_t ultimo);
  std::int32_t ultimo() const noexcept { return ultimo_; }
  std::atomic<std::int32_t>& operator[](std::int32_t i) noexcept { return elementos_[i - 1]; }

 private:
  std::int32_t ultimo_;
  std::unique_ptr<std::atomic<std::int32_t>[]> elementos_;
};

class productor final : public rt::tarea {
 public:
  explicit productor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // the base id * 1000, the counter at 0
  // One turn: enter, pause 1 or 2 s, make the next item, write its
  // "    Producido: " line, append it to the queue, leave.
  void turno();

 private:
  void ejecutar() override;  // seeds, then turns for ever

  const std::int32_t id;
  productores_consumidores::numerador items{0};  // base and contador
  rt::generador g{1, 2};
};

class consumidor final : public rt::tarea {
 public:
  explicit consumidor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // numproceso := numproduc + id
  // One turn: enter; if the queue holds an item, take the oldest, pause 1 or
  // 2 s and write its "Consumidor " line; leave.
  void turno();

 private:
  void ejecutar() override;  // seeds, then turns for ever

  const std::int32_t id;
  std::int32_t numproceso = 0;  // its slot
  rt::generador g{1, 2};
};

// Program-wide state. Written by iniciar (or iniciaestado) before any worker
// starts, read only after; the queue is guarded by the lock.
extern std::int32_t numproduc;  // P, also the offset of the consumers' slots
extern std::int32_t numconsum;  // C
extern c::cola* cola;
extern vector* vestprocesos;  // element s: the level of slot s in the lock, 0 outside
extern vector* vultprocesos;  // element L: the slot that arrived last at level L, 0 before any
extern productor* pp;         // the producer made last; written only
extern consumidor* pc;        // the consumer made last; written only

// Sets every element to 0, first index to last, and hands v back.
vector* iniciavectorpt(vector* v);

// The counts (below zero read as 0), a new empty queue, both vectors made
// with the bounds 1 to P + C and zeroed. Throws std::bad_alloc when they
// cannot be made (also when P + C passes the 32-bit range).
void iniciaestado(std::int32_t numproductores, std::int32_t numconsumidores);

// iniciaestado, then producers 1 to P, then consumers 1 to C, each started
// right after it is made.
void iniciar(std::int32_t numproductores, std::int32_t numconsumidores);

// The lock, for slot s in 1 to P + C, only from the slot's owner. entrar
// returns inside the critical section; salir leaves it.
void entrar(std::int32_t s);
void salir(std::int32_t s);

}  // namespace peterson2n
