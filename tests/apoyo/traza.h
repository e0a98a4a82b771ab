// Test support for the producer-consumer modules: a console that records who
// wrote each piece, rebuilds each writer's lines, and lets a test wait until
// enough lines of a kind have been written; checks of each writer's own
// sequence of lines; a gate for the fake clock that holds a worker for good
// after a number of pauses; a fixture with that console and the fake clock,
// and the one pass of each kind of worker that both variants share; checks
// of what a program's module builds: its program-wide semaphores and the
// workers that iniciar starts.
//
// Safe to use from every thread. Objects that blocked threads still refer to
// when a test ends (the gate, the clock it is hooked to) are meant to be made
// with new and never freed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "aparcamiento.h"
#include "consola.h"
#include "detalle/vida.h"
#include "esperar.h"
#include "falsos.h"
#include "reloj.h"
#include "semaforos.h"
#include "tarea.h"
#include "tsemaforo.h"

namespace traza {

// One line as one thread wrote it, without its line end.
struct linea {
  int autor;                        // the writer, numbered from 0 in order of first piece
  std::vector<std::string> piezas;  // its pieces, in order
  std::size_t primera;              // position of its first piece among all pieces
  std::size_t ultima;               // position of its line end among all pieces

  bool es(std::string_view cabeza) const { return !piezas.empty() && piezas[0] == cabeza; }
  std::int32_t numero(std::size_t i) const { return std::stoi(piezas.at(i)); }
};

inline constexpr std::string_view producido = "    Producido: ";
inline constexpr std::string_view guardado = "    Guardado:  ";
inline constexpr std::string_view extraido = "    Extraido:  ";
inline constexpr std::string_view consumidor = "Consumidor ";

class consola final : public rt::salida {
 public:
  // Called first, under the record's lock; a piece for which it throws fails
  // as a failed write does and is not recorded. Set before the tasks start.
  std::function<void(std::string_view)> al_escribir;

  void pieza(std::string_view texto) override {
    std::lock_guard l(mu_);
    if (al_escribir) al_escribir(texto);
    auto [it, nuevo] = autores_.try_emplace(std::this_thread::get_id(), 0);
    if (nuevo) {
      it->second = static_cast<int>(abiertas_.size());
      abiertas_.emplace_back();
    }
    const int autor = it->second;
    const std::size_t pos = total_++;
    linea& a = abiertas_[static_cast<std::size_t>(autor)];
    if (a.piezas.empty()) {
      a.autor = autor;
      a.primera = pos;
    }
    if (texto != "\n") {
      a.piezas.emplace_back(texto);
      return;
    }
    a.ultima = pos;
    ++por_cabeza_[a.piezas.empty() ? std::string() : a.piezas[0]];
    completas_.push_back(std::move(a));
    a = linea{};
    cv_.notify_all();
  }

  // Whole lines, in the order of their line ends.
  std::vector<linea> lineas() {
    std::lock_guard l(mu_);
    return completas_;
  }

  // Pieces that are not followed by a line end yet.
  std::size_t piezas_sueltas() {
    std::lock_guard l(mu_);
    std::size_t n = 0;
    for (const linea& a : abiertas_) n += a.piezas.size();
    return n;
  }

  std::size_t piezas() {
    std::lock_guard l(mu_);
    return total_;
  }

  // Waits until at least n whole lines beginning with cabeza have been
  // written; false when the limit passes first.
  bool esperar(std::string_view cabeza, std::size_t n,
               std::chrono::seconds limite = std::chrono::seconds(30)) {
    std::unique_lock l(mu_);
    return cv_.wait_for(l, limite, [&] { return por_cabeza_[std::string(cabeza)] >= n; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::thread::id, int> autores_;      // guarded by mu_
  std::vector<linea> abiertas_;                 // guarded by mu_; one per writer
  std::vector<linea> completas_;                // guarded by mu_
  std::map<std::string, std::size_t> por_cabeza_;  // guarded by mu_
  std::size_t total_ = 0;                       // guarded by mu_
};

// Lines of one kind, in their order.
inline std::vector<linea> de(const std::vector<linea>& v, std::string_view cabeza) {
  std::vector<linea> r;
  for (const linea& l : v)
    if (l.es(cabeza)) r.push_back(l);
  return r;
}

// The lines written inside the protocol (store and extract lines), in the
// order of their first pieces; fails the test when two of them overlap.
inline std::vector<linea> protegidas(const std::vector<linea>& v) {
  std::vector<linea> r;
  for (const linea& l : v)
    if (l.es(guardado) || l.es(extraido)) r.push_back(l);
  std::sort(r.begin(), r.end(), [](const linea& a, const linea& b) { return a.primera < b.primera; });
  for (std::size_t i = 1; i < r.size(); ++i)
    EXPECT_LT(r[i - 1].ultima, r[i].primera) << "store/extract lines mixed at piece " << r[i].primera;
  return r;
}

struct cuenta {
  std::size_t primeras = 0;  // production lines of a producer, extract lines of a consumer
  std::size_t segundas = 0;  // its store lines, its report lines
};

// Splits the lines by writer and checks each writer's own sequence:
// - a producer: "    Producido: " x, then "    Guardado:  " x, for the items
//   base+1, base+2, ... in turn, maybe ending with one item not stored yet;
// - a consumer: "    Extraido:  " y, then "Consumidor " id ":  " y, in turn,
//   with one id throughout, maybe ending with one item not reported yet.
// Gives the counts per producer base and per consumer id.
struct por_trabajador {
  std::map<std::int32_t, cuenta> productores;
  std::map<std::int32_t, cuenta> consumidores;
};

inline por_trabajador trabajadores(const std::vector<linea>& v) {
  std::map<int, std::vector<const linea*>> por_autor;
  for (const linea& l : v) por_autor[l.autor].push_back(&l);
  por_trabajador r;
  for (auto& [autor, ls] : por_autor) {
    SCOPED_TRACE("writer " + std::to_string(autor));
    if (ls[0]->es(producido)) {
      const std::int32_t base = ls[0]->numero(1) - 1;
      EXPECT_EQ(base % 1000, 0);
      cuenta& k = r.productores[base];
      EXPECT_EQ(k.primeras, 0u) << "two producers with base " << base;
      for (std::size_t i = 0; i < ls.size(); ++i) {
        const std::int32_t item = base + static_cast<std::int32_t>(i / 2) + 1;
        const std::string_view cabeza = i % 2 == 0 ? producido : guardado;
        const std::vector<std::string> esperada{std::string(cabeza), std::to_string(item)};
        EXPECT_EQ(ls[i]->piezas, esperada) << "line " << i;
        ++(i % 2 == 0 ? k.primeras : k.segundas);
      }
    } else if (ls[0]->es(extraido)) {
      const std::string id = ls.size() > 1 ? ls[1]->piezas.at(1) : "";
      cuenta& k = r.consumidores[id.empty() ? 0 : std::stoi(id)];
      EXPECT_EQ(k.primeras, 0u) << "two consumers with id " << id;
      for (std::size_t i = 0; i < ls.size(); ++i) {
        const std::string item = ls[i - i % 2]->piezas.at(1);
        const std::vector<std::string> esperada =
            i % 2 == 0 ? std::vector<std::string>{std::string(extraido), item}
                       : std::vector<std::string>{std::string(consumidor), id, ":  ", item};
        EXPECT_EQ(ls[i]->piezas, esperada) << "line " << i;
        ++(i % 2 == 0 ? k.primeras : k.segundas);
      }
    } else {
      ADD_FAILURE() << "a writer begins with an unexpected line: " << ls[0]->piezas.at(0);
    }
  }
  return r;
}

// Hooked into apoyo::reloj_falso::al_pausar: each thread's first `abiertas`
// pauses return at once, the next one holds the thread for good.
struct compuerta {
  explicit compuerta(int abiertas) : abiertas(abiertas) {}

  void operator()(std::int32_t) {
    {
      std::lock_guard l(mu);
      if (++hechas[std::this_thread::get_id()] <= abiertas) return;
    }
    detenidos.aparcar();
  }

  std::size_t cuantos_detenidos() { return detenidos.aparcados(); }

  const int abiertas;
  std::mutex mu;
  std::map<std::thread::id, int> hechas;  // pauses per thread; guarded by mu
  apoyo::aparcamiento<> detenidos;
};

// The fake clock and the recording console, installed for one test.
class con_traza : public testing::Test {
 protected:
  apoyo::reloj_falso reloj;
  traza::consola consola;

  // One pass of producer 3 (its first item, 3001), then one of consumer 2,
  // in this thread over the estado given: each line comes whole in its own
  // pieces, the producer pauses before it makes its item and the consumer
  // after it has given the store back, before it reports.
  template <class Productor, class Consumidor, class Estado>
  void un_ciclo_de_cada_uno(const Estado& e) {
    std::vector<std::size_t> piezas_al_pausar;  // this thread's alone
    reloj.al_pausar = [&](std::int32_t) { piezas_al_pausar.push_back(consola.piezas()); };
    Productor p(3);
    Consumidor c(2);
    p.preparar();
    c.preparar();

    p.ciclo(e);
    c.ciclo(e);

    using v = std::vector<std::string>;
    std::vector<v> lineas;
    for (const linea& l : consola.lineas()) lineas.push_back(l.piezas);
    EXPECT_EQ(lineas, (std::vector<v>{{"    Producido: ", "3001"},
                                      {"    Guardado:  ", "3001"},
                                      {"    Extraido:  ", "3001"},
                                      {"Consumidor ", "2", ":  ", "3001"}}));
    EXPECT_EQ(consola.piezas(), 14u) << "each line ends in one line end of its own";
    EXPECT_EQ(piezas_al_pausar, (std::vector<std::size_t>{0, 9}));
    for (std::int32_t s : reloj.pausas()) EXPECT_TRUE(s == 1 || s == 2) << s;
    reloj.al_pausar = nullptr;
  }

  // A line of the protocol that fails once, after the step it reports: the
  // worker whose pass it was gives back what it holds, signals what it has
  // done and ends, and the others go on. Over an estado with one free place,
  // so that a place kept or an item never announced blocks everyone:
  // - the store line fails: producer 1's first pass fails at it; then
  //   producer 2 makes k items and consumer 1 takes k + 1, 1001 first;
  // - the extract line fails: while producer 1 makes k items, consumer 1's
  //   first pass fails at it, having taken 1001; consumer 2 then takes the
  //   other k - 1.
  // The workers are never freed, and e must outlive them (made with new): a
  // broken protocol leaves them blocked.
  template <class Productor, class Consumidor, class Estado>
  void un_fallo_dentro_del_protocolo(const Estado& e, std::string_view pieza, int k) {
    auto* fallado = new std::atomic<bool>(false);
    consola.al_escribir = [fallado, pieza](std::string_view p) {
      if (p == pieza && !fallado->exchange(true)) throw std::runtime_error("consola");
    };
    auto nuevo = [](auto* t) {
      t->preparar();
      return t;
    };
    auto* p1 = nuevo(new Productor(1));
    auto* c1 = nuevo(new Consumidor(1));
    auto pasadas = [](auto* t, int n, const Estado& e) {
      return [t, n, &e] {
        for (int i = 0; i < n; ++i) t->ciclo(e);
      };
    };
    auto falla = [](auto* t, const Estado& e) {
      return [t, &e] { EXPECT_THROW(t->ciclo(e), std::runtime_error) << "the pass did not fail"; };
    };
    std::vector<std::int32_t> extraidos{1001};  // in order, the failed extract line's item included
    if (pieza == guardado) {
      ASSERT_TRUE(apoyo::en_hilos({falla(p1, e)}));
      auto* p2 = nuevo(new Productor(2));
      ASSERT_TRUE(apoyo::en_hilos({pasadas(p2, k, e), pasadas(c1, k + 1, e)}))
          << "workers blocked: the failed store kept a semaphore or its item was never announced";
      for (int i = 1; i <= k; ++i) extraidos.push_back(2000 + i);
    } else {
      auto* hecho = new std::atomic<bool>(false);
      std::thread([f = pasadas(p1, k, e), hecho] {
        f();
        *hecho = true;
      }).detach();
      ASSERT_TRUE(apoyo::en_hilos({falla(c1, e)}));
      auto* c2 = nuevo(new Consumidor(2));
      ASSERT_TRUE(apoyo::en_hilos({pasadas(c2, k - 1, e)}))
          << "workers blocked: the failed extraction kept a semaphore or its place";
      ASSERT_TRUE(apoyo::hasta([hecho] { return hecho->load(); }));
      for (int i = 2; i <= k; ++i) extraidos.push_back(1000 + i);
    }
    std::vector<std::int32_t> lineas_de_extraccion;
    for (const linea& l : de(consola.lineas(), extraido)) lineas_de_extraccion.push_back(l.numero(1));
    EXPECT_EQ(lineas_de_extraccion,
              std::vector<std::int32_t>(extraidos.begin() + (pieza == extraido), extraidos.end()));
    consola.al_escribir = nullptr;
  }

  // n passes of producer 1 and consumer 1 in turn, in this thread over the
  // estado given, each seeded from the clock first as in a run: each kind
  // draws both pauses, 1 and 2 seconds, and no other, one per pass.
  template <class Productor, class Consumidor, class Estado>
  void pausas_de_cada_uno(const Estado& e, int n) {
    Productor p(1);
    Consumidor c(1);
    p.preparar();
    c.preparar();
    p.sembrar();
    c.sembrar();
    for (int i = 0; i < n; ++i) {
      p.ciclo(e);
      c.ciclo(e);
    }
    const auto pausas = reloj.pausas();
    ASSERT_EQ(pausas.size(), 2u * static_cast<std::size_t>(n)) << "one pause per pass";
    std::set<std::int32_t> del_productor, del_consumidor;
    for (std::size_t i = 0; i < pausas.size(); ++i)
      (i % 2 == 0 ? del_productor : del_consumidor).insert(pausas[i]);
    EXPECT_EQ(del_productor, (std::set<std::int32_t>{1, 2}));
    EXPECT_EQ(del_consumidor, (std::set<std::int32_t>{1, 2}));
  }

 private:
  rt::usar_reloj uso_reloj_{reloj};
  rt::usar_consola uso_consola_{consola};
};

// A run of a program's iniciar over its program-wide objects: every worker's
// pauses open k times, then held for good.
struct corrida {
  std::vector<linea> lineas;
  std::vector<std::int32_t> pausas;
};

// Runs iniciar(p, c) until p*k items have been extracted and every worker is
// held in its pause or waits on lleno, then checks what every kind of worker
// has in common: producers with the bases 1000, 2000, ... each k production
// and k store lines, consumers numbered 1..c taking p*k items in all, every
// pause 1 or 2 seconds. The objects stay with the blocked threads for good.
inline corrida correr_iniciar(void (*iniciar)(std::int32_t, std::int32_t),
                              tsemaforo::semaforo& lleno, int p, int c, int k) {
  auto* puerta = new compuerta(k);
  auto* reloj = new apoyo::reloj_falso;
  auto* salida = new consola;
  reloj->al_pausar = std::ref(*puerta);
  rt::usar_reloj uso_reloj(*reloj);
  rt::usar_consola uso_consola(*salida);

  iniciar(p, c);

  const auto total = static_cast<std::size_t>(p * k);
  EXPECT_TRUE(salida->esperar(extraido, total));
  EXPECT_TRUE(apoyo::hasta([&] {
    return puerta->cuantos_detenidos() + apoyo::esperando_wait(lleno) ==
           static_cast<std::size_t>(p + c);
  }));
  corrida r{salida->lineas(), reloj->pausas()};

  const auto t = trabajadores(r.lineas);
  std::set<std::int32_t> bases, esperadas;
  for (int i = 1; i <= p; ++i) esperadas.insert(i * 1000);
  for (auto& [base, n] : t.productores) {
    bases.insert(base);
    EXPECT_EQ(n.primeras, static_cast<std::size_t>(k)) << base;
    EXPECT_EQ(n.segundas, static_cast<std::size_t>(k)) << base;
  }
  EXPECT_EQ(bases, esperadas);
  std::size_t extraidos = 0;
  for (auto& [id, n] : t.consumidores) {
    EXPECT_TRUE(id >= 1 && id <= c) << id;
    extraidos += n.primeras;
  }
  EXPECT_EQ(extraidos, total);
  for (std::int32_t s : r.pausas) EXPECT_TRUE(s == 1 || s == 2) << s;
  return r;
}

// A program-wide semaphore of a module, as the module should make it.
struct semaforo_del_programa {
  std::string nombre;  // its diagnostic name, also the case's name
  tsemaforo::semaforo* s;
  std::int32_t valor;          // its initial count
  bool contar_a_mano = true;   // also count it out with real requests
};

inline void PrintTo(const semaforo_del_programa& k, std::ostream* os) { *os << k.nombre; }

inline std::string por_nombre(const testing::TestParamInfo<semaforo_del_programa>& i) {
  return i.param.nombre;
}

// A request on a thread of its own, detached: made with new and never freed,
// since one that is never served keeps its thread.
struct peticion {
  peticion(tsemaforo::semaforo& s, bool es_wait) {
    std::thread([this, &s, es_wait] {
      if (es_wait) s.wait();
      else s.send();
      hecha = true;
    }).detach();
  }
  std::atomic<bool> hecha{false};
};

// The recorded initial count and name, and, when cheap, the count itself on
// the semaphore: k.valor waits are served, and the next one is not. For
// that last one the server is held while a wait and then a send queue; the
// first pass serves the wait only if the count is still above 0. Leaves the
// count as it found it.
inline void comprobar(const semaforo_del_programa& k) {
  tsemaforo::semaforo& s = *k.s;
  EXPECT_EQ(apoyo::valor_inicial(s), k.valor);
  EXPECT_EQ(apoyo::nombre(s), k.nombre);
  if (!k.contar_a_mano) return;
  for (std::int32_t i = 0; i < k.valor; ++i) {
    auto* w = new peticion(s, true);
    ASSERT_TRUE(apoyo::hasta([w] { return w->hecha.load(); }))
        << "wait " << i + 1 << " never served: the count starts below " << k.valor;
  }
  rt::servidor<2>& srv = apoyo::servidor(s);
  rt::acceso_para_pruebas::retener(srv);
  auto* w = new peticion(s, true);
  ASSERT_TRUE(apoyo::hasta([&] { return apoyo::esperando_wait(s) == 1; }));
  auto* e = new peticion(s, false);
  ASSERT_TRUE(apoyo::hasta([&] { return apoyo::esperando_send(s) == 1; }));
  rt::acceso_para_pruebas::paso(srv);
  ASSERT_TRUE(apoyo::hasta([&] { return w->hecha || e->hecha; }));
  EXPECT_FALSE(w->hecha) << "wait " << k.valor + 1 << " served: the count starts above " << k.valor;
  rt::acceso_para_pruebas::soltar(srv);
  ASSERT_TRUE(apoyo::hasta([&] { return w->hecha && e->hecha; }));
  for (std::int32_t i = 0; i < k.valor; ++i) s.send();
}

// What iniciar(p, c) should start: producers 1..p, then consumers 1..c.
struct caso_de_iniciar {
  std::string nombre;
  std::int32_t p, c;
  std::vector<std::string> orden;  // "productor 1", "consumidor 2", ...
};

inline void PrintTo(const caso_de_iniciar& k, std::ostream* os) { *os << k.nombre; }

inline std::string por_caso(const testing::TestParamInfo<caso_de_iniciar>& i) {
  return i.param.nombre;
}

inline const std::vector<caso_de_iniciar> casos_de_iniciar{
    {"tres_y_dos", 3, 2,
     {"productor 1", "productor 2", "productor 3", "consumidor 1", "consumidor 2"}},
    {"uno_y_tres", 1, 3, {"productor 1", "consumidor 1", "consumidor 2", "consumidor 3"}},
    {"cuatro_y_cuatro", 4, 4,
     {"productor 1", "productor 2", "productor 3", "productor 4", "consumidor 1", "consumidor 2",
      "consumidor 3", "consumidor 4"}},
    {"solo_consumidores", 0, 2, {"consumidor 1", "consumidor 2"}},
    {"solo_productores", 2, -1, {"productor 1", "productor 2"}},
    {"ninguno", -3, 0, {}},
};

struct arranque {
  std::vector<std::string> orden;  // the workers, in the order of their starts
  std::vector<rt::tarea*> tareas;  // the same workers
  rt::tarea* ultimo_productor = nullptr;
  rt::tarea* ultimo_consumidor = nullptr;
};

// Runs iniciar(p, c) over the program-wide objects with every worker held
// for good at the seeding of its generator, the first step of its run, once
// al_retener has run in its thread. Gives the workers that iniciar started,
// in the order of their starts, once each of them is held there, and checks
// that none has written anything. The objects stay with the held threads.
template <class Productor, class Consumidor>
arranque iniciar_retenidos(void (*iniciar)(std::int32_t, std::int32_t), std::int32_t p,
                           std::int32_t c, std::function<void()> al_retener = {}) {
  auto* puerta = new compuerta(0);
  auto* reloj = new apoyo::reloj_falso;
  auto* salida = new consola;
  reloj->al_leer = [puerta, al_retener] {
    if (al_retener) al_retener();
    (*puerta)(0);
  };
  auto* antes_de_sembrar = new compuerta(0);  // a worker that pauses first is held there
  reloj->al_pausar = std::ref(*antes_de_sembrar);
  rt::usar_reloj uso_reloj(*reloj);
  rt::usar_consola uso_consola(*salida);

  iniciar(p, c);

  arranque r;
  for (rt::tarea* t : rt::detalle::tareas_arrancadas()) {
    if (auto* x = dynamic_cast<Productor*>(t)) {
      r.orden.push_back("productor " + std::to_string(x->id));
      r.ultimo_productor = t;
    } else if (auto* y = dynamic_cast<Consumidor*>(t)) {
      r.orden.push_back("consumidor " + std::to_string(y->id));
      r.ultimo_consumidor = t;
    } else {
      continue;  // the semaphores' servers
    }
    r.tareas.push_back(t);
  }
  EXPECT_TRUE(apoyo::hasta([&] { return puerta->cuantos_detenidos() == r.tareas.size(); }))
      << puerta->cuantos_detenidos() << " of " << r.tareas.size()
      << " workers held at their seeding";
  EXPECT_EQ(antes_de_sembrar->cuantos_detenidos(), 0u) << "workers paused before their seeding";
  EXPECT_EQ(salida->piezas(), 0u);
  return r;
}

}  // namespace traza
