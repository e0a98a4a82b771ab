// Holds for good each thread that comes to it, with a note of what it saw,
// so that a test can leave workers where it wants them: hooked into the fake
// clock's al_leer, a worker is held at its seeding, the first step of its
// run, before it touches anything it shares. A held thread keeps using this
// object and what it was using: make them with new and never free them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

namespace apoyo {

template <class Nota = std::monostate>
class aparcamiento {
 public:
  // Notes nota, then holds the calling thread for good.
  void aparcar(Nota nota = {}) {
    std::unique_lock l(mu_);
    notas_.push_back(std::move(nota));
    llegada_.notify_all();
    nunca_.wait(l, [] { return false; });
  }

  std::size_t aparcados() {
    std::lock_guard l(mu_);
    return notas_.size();
  }

  // The notes of the threads held so far, in the order they came.
  std::vector<Nota> notas() {
    std::lock_guard l(mu_);
    return notas_;
  }

  // Waits until n threads are held; false when the limit passes first.
  bool esperar(std::size_t n, std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    std::unique_lock l(mu_);
    return llegada_.wait_for(l, limite, [&] { return notas_.size() >= n; });
  }

 private:
  std::mutex mu_;
  std::condition_variable llegada_;
  std::condition_variable nunca_;
  std::vector<Nota> notas_;  // guarded by mu_
};

}  // namespace apoyo
