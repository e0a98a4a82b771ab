// Time as the programs see it: a pause of whole seconds and the wall clock in
// whole seconds.
//
// Both go through the current reloj, the real one unless a test has installed
// another for its scope (usar_reloj). The shipped programs never install one.
// Safe to call from any task.
#pragma once

#include <cstdint>

namespace rt {

class reloj {
 public:
  virtual void pausar(std::int32_t segundos) = 0;  // blocks the calling task
  virtual std::int64_t segundos() = 0;             // wall clock, whole seconds

 protected:
  ~reloj() = default;
};

void pausar(std::int32_t segundos);
std::int64_t ahora_en_segundos();

// Makes r the clock of every task until the object goes out of scope. Install
// it before the tasks under test start and keep it until they have ended.
class usar_reloj {
 public:
  explicit usar_reloj(reloj& r) noexcept;
  ~usar_reloj();
  usar_reloj(const usar_reloj&) = delete;
  usar_reloj& operator=(const usar_reloj&) = delete;

 private:
  reloj* anterior_;
};

}  // namespace rt
