// Watches a table of philosophers through the fake clock and console.
//
// A philosopher counts as eating from its eating pause (the odd-numbered
// pauses of its thread) to the " esta Comiendo" piece of its line: a stretch
// inside which it holds both its forks. At the start of each such stretch the
// observer looks at both neighbours and counts how many eat. A thread's
// philosopher is the one given to soy(), or else the number of its first line
// (its first meal then goes unwatched).
//
// Everything shared is atomic or guarded by mu_; the per-thread state is
// thread_local, so each philosopher must run on a thread of its own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "aparcamiento.h"
#include "falsos.h"

namespace prueba_filosofos {

inline constexpr int maximo = 8;  // largest table watched

inline thread_local std::int32_t mi_id = 0;  // 0 while unknown
inline thread_local std::int64_t mis_pausas = 0;
inline thread_local bool estoy_comiendo = false;
inline thread_local bool tras_cabecera = false;  // this thread's last piece was "El Filosofo "

inline void soy(std::int32_t id) { mi_id = id; }

class observador {
 public:
  // n philosophers; with aparcar_tras > 0 each thread parks for good in its
  // pause of that number (an even one: a thinking pause, holding no fork).
  explicit observador(int n, std::int64_t aparcar_tras = 0) : n_(n), aparcar_tras_(aparcar_tras) {
    reloj.al_pausar = [this](std::int32_t) { al_pausar(); };
    consola.al_escribir = [this](std::string_view p) { al_escribir(p); };
  }

  apoyo::reloj_falso reloj;
  apoyo::consola_falsa consola;

  std::atomic<int> vecinos_a_la_vez{0};  // meals that began while a neighbour ate
  // Meals by how many philosophers ate as each began, itself included.
  std::array<std::atomic<int>, maximo + 1> comiendo_al_empezar{};
  std::atomic<int> comidas_vigiladas{0}; // eating lines written inside a watched stretch
  std::array<std::atomic<int>, maximo + 1> comidas{};  // eating lines per philosopher

  // A test thread whose philosopher has finished its cycles.
  void acabado() { avanzar(acabados_); }
  bool esperar_acabados(int cuantos, std::chrono::seconds limite) {
    return esperar(acabados_, cuantos, limite);
  }
  bool esperar_aparcados(int cuantos, std::chrono::seconds limite) {
    return aparcados_.esperar(static_cast<std::size_t>(cuantos), limite);
  }

  std::string progreso() {
    std::string s = "comidas:";
    for (int i = 1; i <= n_; ++i)
      s += " " + std::to_string(i) + "=" + std::to_string(comidas[i].load());
    s += "; comiendo al empezar cada comida:";
    for (int i = 1; i <= n_; ++i)
      s += " " + std::to_string(i) + "=" + std::to_string(comiendo_al_empezar[i].load());
    return s;
  }

 private:
  void al_pausar() {
    ++mis_pausas;
    if (mis_pausas % 2 == 1 && mi_id != 0) empezar_comida();
    if (aparcar_tras_ > 0 && mis_pausas == aparcar_tras_) aparcados_.aparcar();
  }

  void empezar_comida() {
    int izquierda = mi_id == 1 ? n_ : mi_id - 1;
    int derecha = mi_id % n_ + 1;
    comiendo_[mi_id].store(true);
    estoy_comiendo = true;
    ++comiendo_al_empezar[static_cast<std::size_t>(++comen_)];
    if (comiendo_[izquierda].load() || comiendo_[derecha].load()) ++vecinos_a_la_vez;
  }

  void al_escribir(std::string_view p) {
    if (tras_cabecera && mi_id == 0) {
      std::int32_t id = 0;
      std::from_chars(p.data(), p.data() + p.size(), id);
      if (id >= 1 && id <= n_) mi_id = id;
    }
    tras_cabecera = p == "El Filosofo ";
    if (p == " esta Comiendo" && mi_id != 0) {
      ++comidas[mi_id];
      if (estoy_comiendo) {
        ++comidas_vigiladas;
        estoy_comiendo = false;
        --comen_;
        comiendo_[mi_id].store(false);
      }
    }
  }

  void avanzar(int& cuenta) {
    std::lock_guard l(mu_);
    ++cuenta;
    cv_.notify_all();
  }
  bool esperar(int& cuenta, int cuantos, std::chrono::seconds limite) {
    std::unique_lock l(mu_);
    return cv_.wait_for(l, limite, [&] { return cuenta >= cuantos; });
  }

  const int n_;
  const std::int64_t aparcar_tras_;
  std::array<std::atomic<bool>, maximo + 1> comiendo_{};
  std::atomic<int> comen_{0};
  std::mutex mu_;
  std::condition_variable cv_;
  int acabados_ = 0;               // guarded by mu_
  apoyo::aparcamiento<> aparcados_;
};

// Splits the recorded pieces into lines; each line must be four pieces in a
// row, "El Filosofo ", a number 1 to n, " esta Comiendo" or " esta Pensando",
// and a line end. Gives each philosopher's actions in order ('C' or 'P').
inline testing::AssertionResult acciones(const std::vector<std::string>& piezas, int n,
                                         std::vector<std::string>& por_filosofo) {
  por_filosofo.assign(static_cast<std::size_t>(n) + 1, "");
  if (piezas.size() % 4 != 0)
    return testing::AssertionFailure() << piezas.size() << " piezas, no un multiplo de 4";
  for (std::size_t i = 0; i < piezas.size(); i += 4) {
    int id = 0;
    const std::string& num = piezas[i + 1];
    auto [fin, error] = std::from_chars(num.data(), num.data() + num.size(), id);
    char accion = piezas[i + 2] == " esta Comiendo"   ? 'C'
                  : piezas[i + 2] == " esta Pensando" ? 'P'
                                                      : '?';
    if (piezas[i] != "El Filosofo " || error != std::errc{} || fin != num.data() + num.size() ||
        id < 1 || id > n || accion == '?' || piezas[i + 3] != "\n")
      return testing::AssertionFailure()
             << "linea " << i / 4 << " mal formada: [" << piezas[i] << "][" << num << "]["
             << piezas[i + 2] << "][" << piezas[i + 3] << "]";
    por_filosofo[static_cast<std::size_t>(id)] += accion;
  }
  return testing::AssertionSuccess();
}

// "CPCP..." of the given length: eating first, then strictly alternating.
inline std::string alternas(std::size_t lineas) {
  std::string s;
  for (std::size_t i = 0; i < lineas; ++i) s += i % 2 == 0 ? 'C' : 'P';
  return s;
}

}  // namespace prueba_filosofos
