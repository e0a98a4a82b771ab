// Fakes of the platform for library-level tests: a clock whose pause returns
// at once, and a console that records every piece. Install them with
// rt::usar_reloj / rt::usar_consola before the tasks under test start.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "consola.h"
#include "reloj.h"

namespace apoyo {

// Pauses return at once (after al_pausar, when set) and are recorded; the
// wall clock reads ahora (after al_leer, when set: each generator's seeding).
class reloj_falso final : public rt::reloj {
 public:
  // Both set before the tasks start.
  std::function<void(std::int32_t)> al_pausar;
  std::function<void()> al_leer;
  std::atomic<std::int64_t> ahora{1'700'000'000};

  void pausar(std::int32_t segundos) override {
    {
      std::lock_guard l(mu_);
      pausas_.push_back(segundos);
    }
    if (al_pausar) al_pausar(segundos);
  }
  std::int64_t segundos() override {
    if (al_leer) al_leer();
    return ahora.load();
  }

  std::vector<std::int32_t> pausas() {
    std::lock_guard l(mu_);
    return pausas_;
  }

 private:
  std::mutex mu_;
  std::vector<std::int32_t> pausas_;
};

// Records each piece whole, in the order the writes happened.
class consola_falsa final : public rt::salida {
 public:
  std::function<void(std::string_view)> al_escribir;  // called under the record's lock

  void pieza(std::string_view texto) override {
    std::lock_guard l(mu_);
    piezas_.emplace_back(texto);
    if (al_escribir) al_escribir(texto);
  }
  std::vector<std::string> piezas() {
    std::lock_guard l(mu_);
    return piezas_;
  }
  std::string texto() {
    std::lock_guard l(mu_);
    std::string t;
    for (auto& p : piezas_) t += p;
    return t;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> piezas_;
};

}  // namespace apoyo
