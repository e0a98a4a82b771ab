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
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "azar.h"
#include "cola_dinamica.h"
#include "tarea.h"
#include "vector_atomico.h"

namespace peterson2n {

using c = cola_dinamica::cola_dinamica<std::int32_t>;
using vector = rt::vector_atomico<>;

// Program-wide state. Written by iniciar before any worker starts, read only
// after; the queue is guarded by the lock.
extern std::int32_t numproduc;  // P, also the offset of the consumers' slots
extern std::int32_t numconsum;  // C
extern c::cola* cola;
extern vector* vestprocesos;  // element s: the level of slot s in the lock, 0 outside
extern vector* vultprocesos;  // element L: the slot that arrived last at level L, 0 before any

// The filter lock over n slots, for slot s (1 to n) from its owner's thread,
// over any vectors indexed 1 to n whose elements have seq_cst load() and
// store(). entrar returns inside the critical section; salir leaves it.
template <class Vector>
void entrar(std::int32_t s, std::int32_t n, Vector& niveles, Vector& marcas) {
  auto& mio = niveles[s];
  for (std::int32_t l = 1; l <= n; ++l) {
    auto& marca = marcas[l];
    mio.store(l);  // the own level before the mark
    marca.store(s);
    for (std::int32_t k = 1; k <= n; ++k) {
      if (k == s) continue;
      auto& suyo = niveles[k];
      // Each test loads slot k's level, the own level and the mark afresh, in
      // that order: s goes past k when k is lower, or when someone has
      // arrived at level l after s.
      for (;;) {
        const std::int32_t de_k = suyo.load();
        const std::int32_t propio = mio.load();
        const std::int32_t ultimo = marca.load();
        if (de_k < propio || ultimo != s) break;
      }
    }
  }
}
template <class Vector>
void salir(std::int32_t s, Vector& niveles) {
  niveles[s].store(0);
}

// The program's lock: N = numproduc + numconsum slots over vestprocesos and
// vultprocesos.
void entrar(std::int32_t s);
void salir(std::int32_t s);

class productor final : public rt::tarea {
 public:
  explicit productor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // base id * 1000, contador 0, its generator of 1 to 2
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: enter with slot id, pause, make the next item,
  // write its "    Producido: " line, append it to the queue, leave.
  void ciclo();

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
  void preparar() override;  // numproceso := numproduc + id, its generator of 1 to 2
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: enter with slot numproceso; if the queue holds an
  // item, take the oldest, pause and write its "Consumidor " line; leave.
  void ciclo();

  const std::int32_t id;

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::int32_t numproceso = 0;  // its slot
  std::optional<rt::generador> r;
};

extern productor* pp;   // the producer made last; written only
extern consumidor* pc;  // the consumer made last; written only

// Sets every element to 0, first index to last, and hands v back.
vector* iniciavectorpt(vector* v);

// The first steps of iniciar: the counts (below zero read as 0), a new empty
// queue, both vectors made with the bounds 1 to P + C and zeroed. Throws
// std::bad_alloc when they cannot be made (also when P + C passes the 32-bit
// range).
void iniciaestado(std::int32_t numproductores, std::int32_t numconsumidores);

// Called once, by the main procedure: iniciaestado, then producers 1 to P,
// then consumers 1 to C, each started right after it is made.
void iniciar(std::int32_t numproductores, std::int32_t numconsumidores);

}  // namespace peterson2n
