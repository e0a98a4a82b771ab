// What the tests see of servers and semaphores beyond their product
// interface: queue lengths, holding a server pass by pass, ending one server
// alone, and a semaphore's initial count and diagnostic name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "servidor.h"
#include "tsemaforo.h"

namespace rt {

struct acceso_para_pruebas {
  template <std::size_t N>
  static std::size_t en_cola(servidor<N>& s, std::size_t p) {
    return s.en_cola(p);
  }
  template <std::size_t N>
  static void retener(servidor<N>& s) {
    s.retener();
  }
  template <std::size_t N>
  static void paso(servidor<N>& s) {
    s.paso();
  }
  template <std::size_t N>
  static void soltar(servidor<N>& s) {
    s.soltar();
  }
  // Ends this server as the end of the program would, and it alone.
  template <std::size_t N>
  static void terminar(servidor<N>& s) {
    s.fin_del_programa();
  }
};

}  // namespace rt

namespace tsemaforo {

struct acceso_para_pruebas {
  static rt::servidor<2>& servidor(semaforo& s) { return *s.s_; }
  static std::int32_t valor_inicial(const semaforo& s) { return s.valorinicial_; }
};

}  // namespace tsemaforo

namespace apoyo {

inline rt::servidor<2>& servidor(tsemaforo::semaforo& s) {
  return tsemaforo::acceso_para_pruebas::servidor(s);
}
// Callers blocked in each request now.
inline std::size_t esperando_wait(tsemaforo::semaforo& s) {
  return rt::acceso_para_pruebas::en_cola(servidor(s), 0);
}
inline std::size_t esperando_send(tsemaforo::semaforo& s) {
  return rt::acceso_para_pruebas::en_cola(servidor(s), 1);
}
inline std::int32_t valor_inicial(const tsemaforo::semaforo& s) {
  return tsemaforo::acceso_para_pruebas::valor_inicial(s);
}
// The diagnostic name that its server's thread carries.
inline std::string nombre(tsemaforo::semaforo& s) { return servidor(s).nombre(); }

}  // namespace apoyo
