// Server tasks with blocking requests.
//
// A server is a task with N requests, numbered 0 to N-1. Each request has its
// own queue of blocked callers in arrival order. A caller (llamar) stays
// blocked until the server has taken it, served it and released it; it may
// hand the server a pointer to its own variables, which the server reads and
// writes while it serves.
//
// The server's loop, in its own thread:
//     while (llamada* ll = aceptar(abiertas)) { ...serve ll...; liberar(ll); }
// aceptar() takes, among the open requests in their fixed order, the first
// that has a queued caller, and from it the longest-waiting caller. When none
// has, the server sleeps; the first caller that then arrives at an open
// request is taken at once, others queue. A server made with
// fin::con_el_programa offers to end while it sleeps: aceptar() returns null
// once the main procedure has returned or failed and no other task is left.
// A server with fin::propio serves for ever.
//
// Memory: everything a caller wrote before its request was served is visible
// to the server while it serves, and to every caller whose request on the same
// server is released later, once that request has returned (as a lock gives).
//
// Costs: a request is two hand-offs between threads; nothing spins or polls,
// and releasing a caller wakes that caller alone.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "detalle/futex.h"
#include "detalle/vida.h"
#include "tarea.h"

namespace rt {

// A request to a server that has ended.
class servidor_terminado : public std::logic_error {
 public:
  servidor_terminado() : std::logic_error("peticion a un servidor terminado") {}
};

// One blocked caller; lives on the caller's stack until it is released.
struct llamada {
  std::size_t peticion;
  void* datos;  // the caller's variables, or null
  llamada* siguiente = nullptr;
  std::atomic<std::uint32_t> liberada{0};
};

// Defined by the tests alone: the queue lengths and the hold below.
struct acceso_para_pruebas;

template <std::size_t N>
class servidor : public tarea, private detalle::servidor_que_termina {
 protected:
  explicit servidor(fin f) : tarea(f) {
    if (f == fin::con_el_programa) detalle::registrar(*this);
  }

  // Caller side: blocks until the server has served request p and released
  // the caller. Throws servidor_terminado, at once, when the server has ended.
  void llamar(std::size_t p, void* datos = nullptr) {
    llamada ll{p, datos};
    bool despertar = false;
    {
      std::lock_guard l(mu_);
      if (terminado_) throw servidor_terminado();
      if (durmiendo_ && abiertas_[p] && !elegida_) {
        elegida_ = &ll;
        despertar = true;
      } else {
        colas_[p].poner(&ll);
      }
    }
    if (despertar) despierta_.notify_one();  // the server never goes away, so after the unlock
    while (ll.liberada.load(std::memory_order_acquire) == 0) detalle::futex::esperar(ll.liberada, 0);
  }

  // Server side: the next caller to serve, or null when the server ends.
  llamada* aceptar(const std::array<bool, N>& abiertas) {
    std::unique_lock l(mu_);
    for (;;) {
      if (retenido_) [[unlikely]] esperar_paso(l);
      for (std::size_t p = 0; p < N; ++p)
        if (abiertas[p] && colas_[p].primera) return colas_[p].sacar();
      if (retenido_) [[unlikely]] continue;  // held, it takes no caller at once
      abiertas_ = abiertas;
      durmiendo_ = true;
      despierta_.wait(l, [this] { return elegida_ || fin_programa_ || avisado_; });
      durmiendo_ = false;
      avisado_ = false;
      if (llamada* ll = elegida_) {
        elegida_ = nullptr;
        return ll;
      }
      if (fin_programa_) {
        terminado_ = true;
        return nullptr;
      }
    }
  }

  // Server side: the caller's request returns. ll must not be touched after.
  static void liberar(llamada* ll) noexcept {
    std::atomic<std::uint32_t>* w = &ll->liberada;
    w->store(1, std::memory_order_release);
    detalle::futex::despertar_uno(w);
  }

 private:
  friend struct acceso_para_pruebas;

  struct cola {
    llamada* primera = nullptr;
    llamada* ultima = nullptr;
    std::size_t cuantas = 0;
    void poner(llamada* ll) noexcept {
      if (ultima) ultima->siguiente = ll;
      else primera = ll;
      ultima = ll;
      ++cuantas;
    }
    llamada* sacar() noexcept {
      llamada* ll = primera;
      primera = ll->siguiente;
      if (!primera) ultima = nullptr;
      --cuantas;
      return ll;
    }
  };

  void fin_del_programa() override { avisar([this] { fin_programa_ = true; }); }

  template <class Cambio>
  void avisar(Cambio cambio) {
    {
      std::lock_guard l(mu_);
      cambio();
      avisado_ = true;
    }
    despierta_.notify_one();
  }

  // Test seams, reached through acceso_para_pruebas.
  // Callers queued on request p now.
  std::size_t en_cola(std::size_t p) {
    std::lock_guard l(mu_);
    return colas_[p].cuantas;
  }
  // Holds the server at the start of its passes, and returns once it is held:
  // from then on every caller queues, and each paso() lets exactly one pass
  // run. soltar() ends the hold.
  void retener() {
    std::unique_lock l(mu_);
    retenido_ = true;
    pasos_ = 0;
    avisado_ = true;  // a sleeping server starts a fresh pass, which holds it
    despierta_.notify_one();
    en_retencion_.wait(l, [this] { return retenido_en_paso_; });
  }
  void paso() { avisar([this] { ++pasos_; }); }
  void soltar() { avisar([this] { retenido_ = false; }); }

  void esperar_paso(std::unique_lock<std::mutex>& l) {
    retenido_en_paso_ = true;
    en_retencion_.notify_all();
    despierta_.wait(l, [this] { return !retenido_ || pasos_ > 0; });
    retenido_en_paso_ = false;
    avisado_ = false;
    if (retenido_) --pasos_;
  }

  std::mutex mu_;
  std::condition_variable despierta_;  // the server sleeps here
  std::array<cola, N> colas_;          // guarded by mu_
  std::array<bool, N> abiertas_{};     // guarded by mu_; meaningful while durmiendo_
  llamada* elegida_ = nullptr;         // guarded by mu_: taken at once by the sleeping server
  bool durmiendo_ = false;             // guarded by mu_
  bool fin_programa_ = false;          // guarded by mu_
  bool terminado_ = false;             // guarded by mu_
  bool avisado_ = false;               // guarded by mu_: wake the sleeping server for a fresh pass
  // The hold, for tests only; all guarded by mu_.
  bool retenido_ = false;
  bool retenido_en_paso_ = false;
  std::size_t pasos_ = 0;
  std::condition_variable en_retencion_;  // retener() waits here
};

}  // namespace rt
