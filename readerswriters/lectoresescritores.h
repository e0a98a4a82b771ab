// The readers and writers of the data file "FICHERO.txt", readers first.
//
// Any number of readers use the file at once; a writer uses it alone. permiso
// is held either by one writer or by the readers' group as a whole: the first
// reader in takes it and the last one out gives it back, both while holding
// mutexlect, which guards numlect. Every worker line is written whole while
// permisoimpresion is held. The file is named relative to the working
// directory and is never created, renamed or deleted here.
//
// A worker whose open, read, write or close of the file fails closes what it
// opened, gives back what it holds by its normal way out (a reader lowers
// numlect, and the last one out gives permiso back; a writer gives permiso
// back), writes one line naming the file and the cause to standard error and
// ends: fallo_de_fichero leaves its ejecutar(). The other workers go on.
//
// The semaphores and numlect are program-wide. The tasks repeat pasada() for
// ever; a test may call pasada() from threads of its own on objects that it
// never starts, with the clock faked. One object's pasada() runs on one thread
// at a time.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "azar.h"
#include "productores_consumidores.h"
#include "tarea.h"
#include "tsemaforo.h"

namespace lectoresescritores {

extern tsemaforo::semaforo mutexlect;         // guards numlect
extern tsemaforo::semaforo permiso;           // the right to use the data file
extern tsemaforo::semaforo permisoimpresion;  // held while one worker line is written

extern std::int32_t numlect;  // readers inside the reading section; guarded by mutexlect

// A failed open, read, write or close of the data file; what() names the
// worker, the operation and the file, then the cause.
class fallo_de_fichero : public std::system_error {
 public:
  using std::system_error::system_error;
};

class lector final : public rt::tarea {
 public:
  // Its set-up is done here, before the start: the generator made ready.
  explicit lector(std::int32_t id) : id_(id) {}
  std::int32_t id() const noexcept { return id_; }

  // Pause 1 to 5 s, way in, read at most 10 characters of the file's first
  // line, print them, way out.
  void pasada();

 private:
  void ejecutar() override;

  const std::int32_t id_;
  rt::generador r1_{1, 5};
};

class escritor final : public rt::tarea {
 public:
  // Its set-up is done here, before the start: base id*1000, counter 0.
  explicit escritor(std::int32_t id) : id_(id), valores_(id * 1000) {}
  std::int32_t id() const noexcept { return id_; }

  // Pause 5 to 10 s, take permiso, replace the file's contents with the text
  // image of the next value as its one line, print it, give permiso back.
  void pasada();

 private:
  void ejecutar() override;

  const std::int32_t id_;
  productores_consumidores::numerador valores_;
  std::string texto_;  // the text image of the value written last
  rt::generador r2_{5, 10};
};

// The latest worker of each kind; written by iniciar, read by nobody.
extern lector* pl;
extern escritor* pe;

// Creates and starts readers 1..numlectores, then writers 1..numescritores.
// Main thread only.
void iniciar(std::int32_t numlectores, std::int32_t numescritores);

}  // namespace lectoresescritores
