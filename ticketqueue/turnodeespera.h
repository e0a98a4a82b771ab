// The ticket-server program: producers and consumers take turns on the shared
// queue in the order of the numbers that they draw from the ticket server.
//
// A worker's turn: it draws a number (cita on pt, into its own slot of
// turno), spins until siguiente equals that number, works on the queue and
// writes its line, then advances siguiente. numero, siguiente and the slots
// are sequentially consistent atomics; the queue, and every worker line, are
// touched only inside turns, ordered by siguiente.
//
// iniciar is called once, from the main procedure. disponer (its first
// steps) is also for tests, which then make workers without starting them and
// drive their turns from threads of their own, one thread per worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "azar.h"
#include "cola_dinamica.h"
#include "productores_consumidores.h"
#include "servidor.h"

namespace turnodeespera {

using c = cola_dinamica::cola_dinamica<std::int32_t>;

// The ticket server: one request, cita, served one at a time in arrival order.
// Serving it reads numeroturno, hands that value out in asignado and writes it
// back advanced by incremento (32-bit two's complement, wrapping), all within
// the one request, so no two callers get the same number. It never ends.
// Any task may call cita; the caller blocks until it has been served.
class ticket final : public rt::servidor<1> {
 public:
  ticket() : rt::servidor<1>(rt::fin::nunca) {}

  void cita(std::atomic<std::int32_t>& numeroturno, std::int32_t incremento,
            std::atomic<std::int32_t>& asignado);

  // Names of the requests, for diagnostic tools.
  static constexpr const char* nombres_de_peticiones[] = {"cita"};

 private:
  void ejecutar() override;
};

// Slots indexed 1 .. ultimo (none when ultimo is 0); an index outside them
// throws std::out_of_range.
class vector {
 public:
  explicit vector(std::int32_t ultimo);
  std::atomic<std::int32_t>& operator[](std::int32_t i);
  std::int32_t ultimo() const noexcept { return ultimo_; }

 private:
  std::int32_t ultimo_;
  std::unique_ptr<std::atomic<std::int32_t>[]> e_;
};

class productor;
class consumidor;

// Program-wide state, set by iniciar (disponer) before any worker starts.
extern c::cola* cola;                   // guarded by the turns
extern ticket* pt;
extern productor* pp;                   // written only
extern consumidor* pc;                  // written only
extern vector* turno;                   // slot k: worker k's latest number, written by pt while it serves k's cita
extern std::atomic<std::int32_t> numero;     // written only by pt, serving cita
extern std::atomic<std::int32_t> siguiente;  // written only by the worker inside its turn
extern std::int32_t numproduc;          // offset of the consumers' slots

// Producer id: slot id, items id*1000 + 1, 2, ..., 999, 0, 1, ... Started by
// iniciar, it seeds its generator and then runs vuelta for ever.
class productor final : public rt::tarea {
 public:
  explicit productor(std::int32_t id) noexcept : id_(id) {}
  void preparar() override;  // base and counter, the generator
  // One turn: draw, wait for it, pause 1 or 2 s, make the next item, write
  // its "    Producido: " line, append it to the queue, end the turn.
  void vuelta();

 private:
  void ejecutar() override;

  const std::int32_t id_;
  std::optional<productores_consumidores::numerador> contador_;  // made in set-up
  std::optional<rt::generador> r_;                               // made in set-up
};

// Consumer id: slot numproduc + id.
class consumidor final : public rt::tarea {
 public:
  explicit consumidor(std::int32_t id) noexcept : id_(id) {}
  void preparar() override;  // its slot, the generator
  // One turn: draw, wait for it; if the queue holds an item, take the oldest,
  // pause 1 or 2 s and write its "Consumidor " line; end the turn.
  void vuelta();

 private:
  void ejecutar() override;

  const std::int32_t id_;
  std::int32_t numproceso_ = 0;     // fixed in set-up
  std::optional<rt::generador> r_;  // made in set-up
};

// The main procedure's start: disponer, then the producers 1 .. numproductores
// and the consumers 1 .. numconsumidores, each started in turn. A negative
// count counts as zero.
void iniciar(std::int32_t numproductores, std::int32_t numconsumidores);

// The shared state alone, with no worker: numproduc, a new queue, numero and
// siguiente at 1, turno zeroed with a slot per worker, and a new ticket
// server in pt. Throws std::bad_alloc, before the server exists, when the
// slots do not fit in memory or in 32-bit indices.
void disponer(std::int32_t numproductores, std::int32_t numconsumidores);

}  // namespace turnodeespera
