// Reaches a semaphore's server for the tests: queue lengths and holding the
// server pass by pass.
#pragma once

#include <cstddef>

#include "esperar.h"
#include "servidor.h"
#include "tsemaforo.h"

namespace tsemaforo {

struct acceso_para_pruebas {
  static rt::servidor<2>& servidor(semaforo& s) { return *s.s_; }
  static std::size_t esperando_wait(semaforo& s) { return s.s_->en_cola(0); }
};

}  // namespace tsemaforo

namespace prueba {

inline rt::servidor<2>& servidor(tsemaforo::semaforo& s) {
  return tsemaforo::acceso_para_pruebas::servidor(s);
}
inline std::size_t esperando_wait(tsemaforo::semaforo& s) { return servidor(s).en_cola(0); }
inline std::size_t esperando_send(tsemaforo::semaforo& s) { return servidor(s).en_cola(1); }

using apoyo::hasta;

}  // namespace prueba
