// Standard error turned into a pipe for the scope of one test, so that what
// tasks report there as they end can be waited for line by line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "proceso.h"

namespace apoyo {

class errores_capturados {
 public:
  errores_capturados() {
    ::pipe2(extremos_, O_CLOEXEC);
    guardado_ = ::dup(STDERR_FILENO);
    ::dup2(extremos_[1], STDERR_FILENO);
  }
  ~errores_capturados() {
    ::dup2(guardado_, STDERR_FILENO);
    ::close(guardado_);
    ::close(extremos_[0]);
    ::close(extremos_[1]);
  }
  errores_capturados(const errores_capturados&) = delete;
  errores_capturados& operator=(const errores_capturados&) = delete;

  // The whole lines written so far, once n of them have arrived or the limit
  // has passed.
  std::vector<std::string> lineas(std::size_t n,
                                  std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    for (;;) {
      std::vector<std::string> v = apoyo::lineas(texto_.substr(0, texto_.rfind('\n') + 1));
      const auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(
          fin - std::chrono::steady_clock::now());
      if (v.size() >= n || queda.count() <= 0) return v;
      pollfd p{extremos_[0], POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(queda.count())) > 0) {
        char buf[1024];
        const ssize_t leidos = ::read(extremos_[0], buf, sizeof buf);
        if (leidos > 0) texto_.append(buf, static_cast<std::size_t>(leidos));
      }
    }
  }

 private:
  int extremos_[2] = {-1, -1};
  int guardado_ = -1;
  std::string texto_;  // all that has arrived
};

}  // namespace apoyo
