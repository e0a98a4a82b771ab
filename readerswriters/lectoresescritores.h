// The readers and writers of the data file "FICHERO.txt", readers first.
//
// Any number of readers use the file at once; a writer uses it alone. permiso
// is held either by one writer or by the readers' group as a whole: the first
// reader in takes it and the last one out gives it back, both while holding
// mutexlect, which guards numlect. Every worker line is written whole while
// permisoimpresion is held. The file is named relative to the working
// directory and is never created, renamed or deleted here; it never takes
// descriptor 0, 1 or 2.
//
// A worker whose open, read, write or close of the file fails closes what it
// opened, gives back what it holds by its normal way out (a reader lowers
// numlect, and the last one out gives permiso back; a writer gives permiso
// back) and ends through a fallo_de_fichero, which it reports as it ends with
// one line on standard error naming the file and the cause. The other workers
// go on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "azar.h"
#include "tarea.h"
#include "tsemaforo.h"

namespace lectoresescritores {

extern tsemaforo::semaforo mutexlect;         // guards numlect
extern tsemaforo::semaforo permiso;           // the right to use the data file
extern tsemaforo::semaforo permisoimpresion;  // held while one worker line is written

extern std::int32_t numlect;  // readers inside the reading section; guarded by mutexlect

// A failed open, read, write or close of the data file; what() names the
// worker, the operation and the file, then the cause.
class fallo_de_fichero : public rt::fallo_con_aviso {
 public:
  using rt::fallo_con_aviso::fallo_con_aviso;
};

class lector final : public rt::tarea {
 public:
  explicit lector(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // its generator of 1 to 5
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: pause, way in, read at most 10 characters of the
  // file's first line, print them, way out.
  void ciclo();

  const std::int32_t id;

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::optional<rt::generador> r1;
};

class escritor final : public rt::tarea {
 public:
  explicit escritor(std::int32_t id) noexcept : id(id) {}
  void preparar() override;  // base id * 1000, contador 0, texto empty, its generator of 5 to 10
  void sembrar();  // the first step of its run: its generator from the clock
  // One pass of its loop: pause, take permiso, replace the file's contents
  // with the text image of the next value as its one line, print it, give
  // permiso back.
  void ciclo();

  const std::int32_t id;

 private:
  void ejecutar() override;  // sembrar(), then ciclo() for ever

  std::int32_t base = 0;
  std::int32_t contador = 0;
  std::string texto;  // the text image of the value written last
  std::optional<rt::generador> r2;
};

// The latest worker of each kind; written by iniciar, read by nobody.
extern lector* pl;
extern escritor* pe;

// Called once, by the main procedure: creates and starts readers
// 1..numlectores, then writers 1..numescritores.
void iniciar(std::int32_t numlectores, std::int32_t numescritores);

}  // namespace lectoresescritores
