// Runs an action when the scope is left, by its end or by a failure: the
// busy-wait programs leave their lock so, so that a worker ended by a failure
// holds nobody back.
#pragma once

#include <utility>

namespace rt {

template <class Accion>
class al_salir {
 public:
  explicit al_salir(Accion a) : a_(std::move(a)) {}
  ~al_salir() { a_(); }
  al_salir(const al_salir&) = delete;
  al_salir& operator=(const al_salir&) = delete;

 private:
  Accion a_;
};

}  // namespace rt
