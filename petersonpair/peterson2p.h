// Two producers, p1 and p2, taking turns in one critical section under
// Peterson's algorithm for two tasks: each raises its own flag (estp1, estp2),
// writes its number into ultp and busy-waits while ultp still holds its number
// and the other's flag is raised. Inside its turn a producer pauses 1 to 5 s,
// makes its next item, writes the item's line and appends the item to the
// shared queue.
//
// The lock rests on the single total order of the sequentially consistent
// loads and stores of estp1, estp2 and ultp, which keeps a task's store of its
// flag ahead of its later load of the other's. The same order makes each
// critical section, with its plain reads and writes of cola, its queue and the
// console, visible to the next one.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "azar.h"
#include "cola_dinamica.h"
#include "tarea.h"

namespace peterson2p {

using c = cola_dinamica::cola_dinamica<std::int32_t>;

// Set by iniciar before either task starts; then guarded by the lock.
extern c::cola* cola;
// Atomic, seq_cst, read afresh at every test of the wait. Task 1 alone writes
// estp1 and task 2 alone estp2: true while it wants or holds the turn.
extern std::atomic<bool> estp1;
extern std::atomic<bool> estp2;
// Atomic, seq_cst, written by both: the task that asked last, which gives way.
extern std::atomic<std::int32_t> ultp;

// The lock over any flags and turn with seq_cst load() and store(), for task
// id (1 or 2) from its own thread: propia is its flag, otra the other's.
// entrar returns inside the critical section; salir leaves it.
template <class Bandera, class Turno>
void entrar(std::int32_t id, Bandera& propia, const Bandera& otra, Turno& turno) {
  propia.store(true);  // the flag before the turn
  turno.store(id);
  for (;;) {  // each test reads the turn first, then the other's flag
    const bool pidio_despues = turno.load() == id;
    const bool otra_quiere = otra.load();
    if (!(pidio_despues && otra_quiere)) return;
  }
}
template <class Bandera>
void salir(Bandera& propia) {
  propia.store(false);
}

// The program's lock: estp1, estp2 and ultp.
void entrar(std::int32_t id);
void salir(std::int32_t id);

class productor final : public rt::tarea {
 public:
  explicit productor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // base id * 1000, contador 0, its generator of 1 to 5
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: entrar; pause; the next item; "    Producido: ",
  // the item and a line end; the item appended to the queue; salir. A failure
  // inside leaves the lock before it reaches the caller, so the other task
  // goes on alone.
  void ciclo();

  const std::int32_t id;  // 1 or 2: the number it writes into ultp

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::int32_t base = 0;
  std::int32_t contador = 0;
  std::optional<rt::generador> r;
};

// The two program-wide tasks, started by iniciar as "p1" and "p2".
extern productor p1;
extern productor p2;

// Called once, by the main procedure: makes the queue, then starts p1 and
// then p2, each start returning once that task has finished its set-up.
void iniciar();

}  // namespace peterson2p
