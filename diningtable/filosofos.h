// The dining philosophers: numfilos philosophers round a table, one fork
// between each two neighbours, each fork a semaphore with count 1. Philosophers
// 1 to numfilos-1 are right-handed (fildiestro), the last one left-handed
// (filzurdo); every one takes the lower-numbered of its two forks first, so no
// ring of waiting philosophers can form. permisoimpresion is held while a
// line is written, so lines never mix.
//
// iniciar() writes numfilos and the fork table before it starts the first
// philosopher, and nothing writes them afterwards, so the philosophers read
// them without a lock. imprimir() takes no lock: its callers hold
// permisoimpresion.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "azar.h"
#include "tarea.h"
#include "tsemaforo.h"

namespace filosofos {

// Action codes of the two lines.
inline constexpr char come = 'C';
inline constexpr char piensa = 'P';

// Array of semaphore references with bounds 1 to ultimo, every entry null
// until it is set. Indexing outside the bounds throws std::out_of_range.
class vecsemaforos {
 public:
  explicit vecsemaforos(std::int32_t ultimo);
  tsemaforo::psemaforo& operator[](std::int32_t i);

 private:
  std::vector<tsemaforo::psemaforo> entradas_;
};

// A philosopher's two fork numbers, in the order it asks for them.
struct tenedores {
  std::int32_t primero;
  std::int32_t segundo;
  bool operator==(const tenedores&) const = default;
};

// The steps both kinds of philosopher run; they differ only in their forks.
class filosofo : public rt::tarea {
 public:
  void preparar() override;  // its generator of 1 to 2
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: first fork, second fork, the eating pause and the
  // eating line, both forks back, the thinking pause and the thinking line;
  // each line under permisoimpresion. A failure gives back what it holds
  // (the print permission, then both forks) before it reaches the caller.
  void ciclo();

  const std::int32_t id;
  const tenedores orden;  // its fork numbers, in the order it asks for them

 protected:
  filosofo(std::int32_t id, tenedores t) noexcept : id(id), orden(t) {}

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::optional<rt::generador> r;
};

class fildiestro final : public filosofo {
 public:
  explicit fildiestro(std::int32_t id);
  // Right-handed philosopher id at a table of n: fork id, then (id mod n) + 1.
  static tenedores tenedores_de(std::int32_t id, std::int32_t n);
};

class filzurdo final : public filosofo {
 public:
  explicit filzurdo(std::int32_t id);
  // The left-handed philosopher at a table of n: fork 1, then fork n, whatever its id.
  static tenedores tenedores_de(std::int32_t id, std::int32_t n);
};

// Program-wide objects; written only by iniciar, before any philosopher runs.
extern std::int32_t numfilos;  // 0 until iniciar
extern vecsemaforos* tenedor;  // the fork table, entry i is fork i; null until iniciar
extern tsemaforo::semaforo permisoimpresion;
extern fildiestro* pfd;  // the right-handed philosopher made last; never read
extern filzurdo* pfz;    // the left-handed philosopher; never read

// Writes "El Filosofo " id " esta Comiendo" (come) or " esta Pensando"
// (piensa) and a line end, one piece per write. The caller holds
// permisoimpresion. Another code throws std::invalid_argument, writing nothing.
void imprimir(char accion, std::int32_t id);

// Called once, by the main procedure: sets numfilos, fills the fork table
// with new semaphores of count 1, then starts the right-handed philosophers 1
// to numfilosofos-1 and the left-handed one numfilosofos, each once the
// previous has finished its set-up. Fewer than 2 philosophers throws
// std::invalid_argument before anything changes: one would ask for the same
// fork twice.
void iniciar(std::int32_t numfilosofos);

}  // namespace filosofos
