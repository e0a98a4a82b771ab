// Waiting in tests with a limit, so that a broken protocol fails the test
// instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace apoyo {

// For a condition that nothing announces: looks again after short sleeps
// until it holds (true) or the limit passes (false).
template <class Cond>
bool hasta(Cond cond, std::chrono::milliseconds limite = std::chrono::seconds(20)) {
  auto fin = std::chrono::steady_clock::now() + limite;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs each body on a thread of its own and waits until all have returned
// (true) or the limit passes (false). The threads are detached: a body that
// never returns keeps its thread, and what it uses must outlive the test.
inline bool en_hilos(std::vector<std::function<void()>> cuerpos,
                     std::chrono::milliseconds limite = std::chrono::seconds(30)) {
  struct cuenta {
    std::mutex mu;
    std::condition_variable cv;
    std::size_t acabados = 0;  // guarded by mu
  };
  auto c = std::make_shared<cuenta>();
  const std::size_t total = cuerpos.size();
  for (auto& cuerpo : cuerpos)
    std::thread([c, cuerpo = std::move(cuerpo)] {
      cuerpo();
      std::lock_guard l(c->mu);
      ++c->acabados;
      c->cv.notify_all();
    }).detach();
  std::unique_lock l(c->mu);
  return c->cv.wait_for(l, limite, [&] { return c->acabados == total; });
}

}  // namespace apoyo
