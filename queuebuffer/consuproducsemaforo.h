// consuproducsemaforo, queue variant: producers and consumers pass items
// through the shared first-in-first-out queue `cola`, which holds at most
// 1000000 of them, ordered by three counting semaphores: huecovacio (free
// places, starts at 1000000), huecolleno (stored items not yet claimed,
// starts at 0) and mutexbuff (use of the queue, starts at 1).
//
// The main procedure calls iniciar once, from the main thread. Each worker
// runs its cycle (producir / consumir) for ever over the program-wide
// objects; a test may run the same cycles from threads of its own over an
// estado of its own, for instance with fewer free places (each thread with
// its own numerador and generador).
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
#include "productores_consumidores.h"
#include "tarea.h"
#include "tsemaforo.h"

namespace consuproducsemaforo {

using c = cola_dinamica::cola_dinamica<std::int32_t>;

extern tsemaforo::semaforo huecovacio;
extern tsemaforo::semaforo huecolleno;
extern tsemaforo::semaforo mutexbuff;
extern c::cola* cola;  // null until iniciar; guarded by mutexbuff afterwards

// What one run of the protocol works on. The program's is del_programa.
struct estado {
  tsemaforo::semaforo& huecovacio;
  tsemaforo::semaforo& huecolleno;
  tsemaforo::semaforo& mutexbuff;
  c::cola*& cola;  // must refer to a queue before the first cycle
};
extern const estado del_programa;

// One pass of a producer's loop: pause 1 or 2 s, next item, its production
// line, then append it to the queue and write its store line.
void producir(productores_consumidores::numerador& n, rt::generador& r,
              const estado& e = del_programa);

// One pass of a consumer's loop: take the oldest item into dato and write its
// extract line (dato keeps its value should the queue be empty), then pause
// 1 or 2 s and write its report line.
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
  std::int32_t dato_ = 0;  // the item extracted last
  std::optional<rt::generador> r_;
};

// The workers created last; written by iniciar, read by nothing.
extern productor* pp;
extern consumidor* pc;

// Makes the queue, then creates and starts producers 1..numproductores and
// consumers 1..numconsumidores (none for a count of zero or less), each
// started once the one before has finished its set-up. Main thread only,
// once.
void iniciar(std::int32_t numproductores, std::int32_t numconsumidores);

}  // namespace consuproducsemaforo
