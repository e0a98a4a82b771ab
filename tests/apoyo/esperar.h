// Waiting in tests for a condition that nothing announces: look again after
// short sleeps, and give up after a limit, so that a broken protocol fails
// the test instead of hanging it.
#pragma once

#include <chrono>
#include <thread>

namespace apoyo {

template <class Cond>
bool hasta(Cond cond, std::chrono::milliseconds limite = std::chrono::seconds(20)) {
  auto fin = std::chrono::steady_clock::now() + limite;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace apoyo
