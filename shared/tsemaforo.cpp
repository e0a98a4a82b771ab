#include "tsemaforo.h"

#include <limits>
#include <stdexcept>

#include "servidor.h"

namespace tsemaforo {
namespace {
enum peticion : std::size_t { pide_wait, pide_send };
}

class semaforo::servidor final : public rt::servidor<2> {
 public:
  explicit servidor(std::int32_t valorinicial)
      : rt::servidor<2>(rt::fin::con_el_programa), valorinicial_(valorinicial) {}

  void wait() { llamar(pide_wait); }
  void send() { llamar(pide_send); }

 private:
  void preparar() override { valor_ = valorinicial_; }

  void ejecutar() override {
    // A send at the ceiling waits for a wait instead of overflowing the count.
    while (rt::llamada* ll =
               aceptar({valor_ > 0, valor_ < std::numeric_limits<std::int32_t>::max()})) {
      if (ll->peticion == pide_wait) --valor_;
      else ++valor_;
      liberar(ll);
    }
  }

  const std::int32_t valorinicial_;
  std::int32_t valor_ = 0;  // the server thread's own
};

semaforo::semaforo(std::int32_t valorinicial, std::string_view nombre) noexcept
    : valorinicial_(valorinicial), nombre_(nombre) {
  rt::diferir(*this);
}

semaforo::semaforo(std::int32_t valorinicial, std::string_view nombre, en_el_monton)
    : valorinicial_(valorinicial) {
  rt::arrancar(crear(), nombre);
}

rt::tarea& semaforo::crear() {
  // Refused before the server exists: once made, it is known to the program's end.
  if (valorinicial_ < 0) throw std::invalid_argument("semaforo con valor inicial negativo");
  auto* s = new servidor(valorinicial_);
  s_ = s;
  return *s;
}

void semaforo::wait() { static_cast<servidor*>(s_)->wait(); }
void semaforo::send() { static_cast<servidor*>(s_)->send(); }

psemaforo nuevo_semaforo(std::int32_t valorinicial, std::string_view nombre) {
  return new semaforo(valorinicial, nombre, semaforo::en_el_monton{});
}

}  // namespace tsemaforo
