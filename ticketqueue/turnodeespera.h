// The ticket-server program: producers and consumers take turns on the shared
// queue in the order of the numbers that they draw from the ticket server.
//
// A worker's turn: it draws a number (cita on pt, into its own slot of
// turno), spins until siguiente equals that number, works on the queue and
// writes its line, then advances siguiente. numero, siguiente and the slots
// are sequentially consistent atomics; the queue, and every worker line, are
// touched only inside turns, ordered by siguiente.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "azar.h"
#include "cola_dinamica.h"
#include "servidor.h"
#include "vector_atomico.h"

namespace turnodeespera {

using c = cola_dinamica::cola_dinamica<std::int32_t>;
using vector = rt::vector_atomico<>;

// The ticket server: one request, cita, served one at a time in arrival order.
// Serving it reads numeroturno, hands that value out in asignado and writes it
// back advanced by incremento (32-bit two's complement, wrapping), all within
// the one request, so no two callers get the same number. It never ends.
// Any task may call cita; the caller blocks until it has been served.
class ticket final : public rt::servidor<1> {
 public:
  ticket() : rt::servidor<1>(rt::fin::propio) {}  // serves for ever

  void cita(std::atomic<std::int32_t>& numeroturno, std::int32_t incremento,
            std::atomic<std::int32_t>& asignado);

 private:
  void ejecutar() override;
};

// Producer id: slot id, items id*1000 + 1, 2, ..., 999, 0, 1, ...
class productor final : public rt::tarea {
 public:
  explicit productor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // base id * 1000, contador 0, its generator of 1 to 2
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: draw, wait for the turn, pause, make the next item,
  // write its "    Producido: " line, append it to the queue, end the turn.
  void ciclo();

  const std::int32_t id;

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::int32_t base = 0;
  std::int32_t contador = 0;
  std::optional<rt::generador> r;
};

// Consumer id: slot numproduc + id.
class consumidor final : public rt::tarea {
 public:
  explicit consumidor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // numproceso := numproduc + id, its generator of 1 to 2
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: draw, wait for the turn; if the queue holds an
  // item, take the oldest, pause and write its "Consumidor " line; end the
  // turn.
  void ciclo();

  const std::int32_t id;

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::int32_t numproceso = 0;  // its slot
  std::optional<rt::generador> r;
};

// Program-wide state, set by iniciar before any worker starts.
extern c::cola* cola;  // guarded by the turns
extern ticket* pt;
extern productor* pp;   // written only
extern consumidor* pc;  // written only
extern vector* turno;   // slot k: worker k's latest number, written by pt while it serves k's cita
extern std::atomic<std::int32_t> numero;     // written only by pt, serving cita
extern std::atomic<std::int32_t> siguiente;  // written only by the worker inside its turn
extern std::int32_t numproduc;               // offset of the consumers' slots

// The first steps of iniciar, the shared state with no worker: numproduc, a
// new queue, numero and siguiente at 1, turno zeroed with a slot per worker,
// and a new ticket server in pt. A negative count counts as zero. Throws
// std::bad_alloc, before the server exists, when the slots do not fit in
// memory or in 32-bit indices.
void iniciaestado(std::int32_t numproductores, std::int32_t numconsumidores);

// Called once, by the main procedure: iniciaestado, then the producers
// 1 .. numproductores and the consumers 1 .. numconsumidores, each started
// right after it is made.
void iniciar(std::int32_t numproductores, std::int32_t numconsumidores);

}  // namespace turnodeespera
