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
//
// iniciar is called once, by the main procedure. Tests leave p1 and p2 alone
// and drive entrar, salir and the turns of producers of their own instead, one
// thread per task number, after setting the program-wide objects to their
// initial values and making the queue.
#pragma once

#include <atomic>
#include <cstdint>

#include "azar.h"
#include "cola_dinamica.h"
#include "productores_consumidores.h"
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

// The lock, for task yo (1 or 2), called only from that task's thread.
// entrar returns inside the critical section; salir leaves it.
void entrar(std::int32_t yo);
void salir(std::int32_t yo);

class productor final : public rt::tarea {
 public:
  explicit productor(std::int32_t yo) noexcept : yo(yo) {}  // 1 or 2
  void preparar() override;  // base yo * 1000, counter 0, its generator of 1 to 5
  void sembrar();            // the first step of its run: the generator from the clock
  // One turn: entrar; pause; the next item; "    Producido: ", the item and a
  // line end; the item appended to the queue; salir. A failure inside leaves
  // the lock before it reaches the caller, so the other task goes on alone.
  void turno();

 private:
  void ejecutar() override;  // sembrar, then turno for ever

  const std::int32_t yo;
  productores_consumidores::numerador items{0};  // base and contador
  rt::generador g{1, 5};
};

// The two program-wide tasks, started by iniciar as "p1" and "p2".
extern productor p1;
extern productor p2;

// Called once, by the main procedure: makes the queue, then starts p1 and
// then p2, each start returning once that task has finished its set-up.
void iniciar();

}  // namespace peterson2p
