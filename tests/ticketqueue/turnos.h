// Test threads driving workers of turnodeespera (made, never started), over
// the fake clock and console. Each runs a fixed number of turns, or fewer
// once a deadline has passed, and stops, so nothing is left spinning; every
// pause and every piece of output checks that its writer holds the turn, and
// the record is read back afterwards to check the order of turns, the queue
// and the numbers drawn, for the turns that ran.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "falsos.h"
#include "productores_consumidores.h"
#include "turnodeespera.h"

namespace turnos {

namespace te = turnodeespera;

struct trabajador {
  bool es_productor;
  std::int32_t id;
  std::int32_t vueltas;
};

// One line of output, parsed from its pieces.
struct linea {
  bool producido;
  std::int32_t consumidor;  // its id, for a consumer line
  std::int32_t item;
};

// Distance from a to b on the 32-bit circle: wrap-around counters compare so.
inline std::uint32_t desde(std::int32_t a, std::int32_t b) {
  return static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a);
}

inline thread_local std::int32_t mi_slot = 0;  // 0: not a worker

class con_turnos : public ::testing::Test {
 protected:
  apoyo::reloj_falso reloj;
  apoyo::consola_falsa consola;
  rt::usar_reloj uso_reloj{reloj};
  rt::usar_consola uso_consola{consola};
  std::atomic<int> fuera_de_turno{0};
  std::vector<std::int32_t> turno_de_linea;  // siguiente at each line's start; under consola's lock

  con_turnos() {
    reloj.al_pausar = [this](std::int32_t) { comprobar(); };
    consola.al_escribir = [this](std::string_view pieza) {
      comprobar();
      if (pieza == "    Producido: " || pieza == "Consumidor ")
        turno_de_linea.push_back(te::siguiente.load());
    };
  }

  void comprobar() {
    if (mi_slot != 0 && (*te::turno)[mi_slot].load() != te::siguiente.load()) ++fuera_de_turno;
  }

  static std::int32_t slot_de(const trabajador& t) {
    return t.es_productor ? t.id : te::numproduc + t.id;
  }

  // Runs each worker on a thread of its own; the numbers each one drew, in
  // order. A worker draws no more once fin has passed: a turn whose number is
  // drawn always runs, so the others are never left waiting for it. Workers
  // still running 30 seconds past fin wait for a turn that will never come;
  // they spin for good, so the test process ends there, failed.
  std::vector<std::vector<std::int32_t>> correr(
      const std::vector<trabajador>& ts,
      std::chrono::steady_clock::time_point fin = std::chrono::steady_clock::time_point::max()) {
    std::vector<std::vector<std::int32_t>> numeros(ts.size());
    std::vector<std::thread> hilos;
    std::mutex mu;
    std::condition_variable cv;
    std::size_t acabados = 0;  // guarded by mu
    for (std::size_t i = 0; i < ts.size(); ++i)
      hilos.emplace_back([&, i] {
        const trabajador& t = ts[i];
        mi_slot = slot_de(t);
        te::productor p(t.id);
        te::consumidor c(t.id);
        if (t.es_productor) p.preparar();
        else c.preparar();
        // A failure here ends the test run at once (std::terminate): the
        // others would wait for ever for the turn it holds.
        for (std::int32_t k = 0; k < t.vueltas && std::chrono::steady_clock::now() < fin; ++k) {
          if (t.es_productor) p.ciclo();
          else c.ciclo();
          numeros[i].push_back((*te::turno)[mi_slot].load());
        }
        {
          std::lock_guard l(mu);
          ++acabados;
        }
        cv.notify_all();
      });
    if (fin != std::chrono::steady_clock::time_point::max()) {
      std::unique_lock l(mu);
      if (!cv.wait_until(l, fin + std::chrono::seconds(30), [&] { return acabados == ts.size(); })) {
        ADD_FAILURE() << ts.size() - acabados << " workers wait for a turn that never comes";
        std::fflush(nullptr);
        std::_Exit(1);
      }
    }
    for (auto& h : hilos) h.join();
    return numeros;
  }

  // The record as whole lines; a piece out of place fails the test.
  std::vector<linea> lineas() {
    std::vector<std::string> p = consola.piezas();
    std::vector<linea> ls;
    std::size_t i = 0;
    auto numero_en = [&](std::size_t k) { return std::stoi(p[k]); };
    while (i < p.size()) {
      if (p[i] == "    Producido: " && i + 2 < p.size() && p[i + 2] == "\n") {
        ls.push_back({true, 0, numero_en(i + 1)});
        i += 3;
      } else if (p[i] == "Consumidor " && i + 4 < p.size() && p[i + 2] == " : " &&
                 p[i + 4] == "\n") {
        ls.push_back({false, numero_en(i + 1), numero_en(i + 3)});
        i += 5;
      } else {
        ADD_FAILURE() << "pieza fuera de linea en la posicion " << i << ": '" << p[i] << "'";
        break;
      }
    }
    return ls;
  }

  // Checks everything a run must show, for the turns that ran; inicio is
  // numero before it began. Unless cortada (a run that a deadline may have
  // cut short), every worker must have run all its turns.
  void comprobar_corrida(const std::vector<trabajador>& ts,
                         const std::vector<std::vector<std::int32_t>>& numeros,
                         std::int32_t inicio, bool cortada = false) {
    EXPECT_EQ(fuera_de_turno.load(), 0) << "pausa o escritura fuera del turno propio";

    // Numbers: each worker's increase; together they are inicio, inicio+1, ... with no gap.
    std::vector<std::uint32_t> todos;
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < ts.size(); ++i) {
      if (cortada) ASSERT_LE(numeros[i].size(), static_cast<std::size_t>(ts[i].vueltas));
      else ASSERT_EQ(numeros[i].size(), static_cast<std::size_t>(ts[i].vueltas));
      for (std::size_t k = 1; k < numeros[i].size(); ++k)
        EXPECT_GT(desde(numeros[i][k - 1], numeros[i][k]), 0u);
      for (std::int32_t n : numeros[i]) todos.push_back(desde(inicio, n));
      total += static_cast<std::uint32_t>(numeros[i].size());
    }
    std::sort(todos.begin(), todos.end());
    for (std::uint32_t k = 0; k < todos.size(); ++k)
      if (todos[k] != k) {
        ADD_FAILURE() << "numero que falta o repetido en la posicion " << k;
        break;
      }
    std::int32_t fin = static_cast<std::int32_t>(static_cast<std::uint32_t>(inicio) + total);
    EXPECT_EQ(te::numero.load(), fin);
    EXPECT_EQ(te::siguiente.load(), fin);

    // Lines come in the order of their turns.
    for (std::size_t k = 1; k < turno_de_linea.size(); ++k)
      if (desde(turno_de_linea[k - 1], turno_de_linea[k]) - 1 >= total) {
        ADD_FAILURE() << "lineas fuera del orden de los turnos en la linea " << k;
        break;
      }

    // Replaying the lines on a queue: each consumer takes the oldest item,
    // each producer's items follow its own numbering, and what is left is
    // what the real queue holds.
    std::deque<std::int32_t> q;
    std::map<std::int32_t, std::int32_t> contadores;  // each producer's, as it should stand
    std::map<std::int32_t, int> por_productor;
    std::size_t consumidos = 0;
    for (const linea& l : lineas()) {
      if (l.producido) {
        std::int32_t id = l.item / 1000;  // items are id*1000 + 0..999
        ASSERT_EQ(l.item, productores_consumidores::siguiente_item(id * 1000, contadores[id]))
            << "producido fuera de la numeracion de su productor";
        ++por_productor[id];
        q.push_back(l.item);
      } else {
        ASSERT_FALSE(q.empty()) << "el consumidor " << l.consumidor << " saco " << l.item
                                << " de una cola vacia";
        ASSERT_EQ(l.item, q.front()) << "consumo fuera del orden de llegada";
        q.pop_front();
        ++consumidos;
      }
    }
    for (std::size_t i = 0; i < ts.size(); ++i) {
      if (ts[i].es_productor) {
        EXPECT_EQ(por_productor[ts[i].id], static_cast<int>(numeros[i].size())) << "productor " << ts[i].id;
      }
    }
    std::vector<std::int32_t> quedan;
    while (!te::c::esvacia(te::cola)) {
      std::int32_t x = 0;
      te::c::extraer(te::cola, x);
      quedan.push_back(x);
    }
    EXPECT_EQ(quedan, std::vector<std::int32_t>(q.begin(), q.end()));

    // One pause in each producer turn and in each consumer turn that took an item.
    std::vector<std::int32_t> pausas = reloj.pausas();
    std::size_t producidas = 0;
    for (std::size_t i = 0; i < ts.size(); ++i)
      if (ts[i].es_productor) producidas += numeros[i].size();
    EXPECT_EQ(pausas.size(), producidas + consumidos);
    for (std::int32_t s : pausas) EXPECT_TRUE(s == 1 || s == 2) << s;
  }
};

}  // namespace turnos
