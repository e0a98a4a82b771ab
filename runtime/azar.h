// A task's own generator of uniformly distributed whole numbers over a closed
// range: the random pauses of the workers.
//
// Made in the task's set-up, seeded once from the wall clock in whole seconds
// as the first step of its run, so generators seeded in the same second draw
// the same sequence. Owned by one task; not for sharing.
#pragma once

#include <cstdint>
#include <random>

#include "reloj.h"

namespace rt {

class generador {
 public:
  generador(std::int32_t menor, std::int32_t mayor) : reparto_(menor, mayor) {}

  void sembrar() { sembrar(ahora_en_segundos()); }
  void sembrar(std::int64_t semilla) {
    motor_.seed(static_cast<std::mt19937::result_type>(semilla));
    reparto_.reset();
  }

  std::int32_t sacar() { return reparto_(motor_); }

 private:
  std::mt19937 motor_;
  std::uniform_int_distribution<std::int32_t> reparto_;
};

}  // namespace rt
