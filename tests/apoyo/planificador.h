// A deterministic scheduler for tests of busy-wait locks, and the atomic
// variable whose operations are its scheduling points.
//
// planificador::explorar(o, preparar, cuerpo) runs the bodies cuerpo(0) to
// cuerpo(o.hilos - 1), each on a thread of its own, once for every schedule
// with at most o.expulsiones preemptions, depth first:
// - preparar() runs in the caller before each run, so that every run starts
//   from fresh variables.
// - One thread runs at a time. Control changes hands only at a scheduling
//   point: before each load or store of an atomico, in seccion_critica(),
//   and when a body ends. Before an operation the running thread goes on or,
//   while preemptions are left, is preempted by any other unfinished thread:
//   that switch costs one. In seccion_critica() and at the end of a body the
//   thread hands over to any other unfinished thread at no cost. Every one
//   of these choices is explored; the first thread of a run is a free choice
//   too.
// - A thread that has made o.espera loads in a row since it last stored or
//   was last given the turn is spinning in a wait: nothing has changed what
//   it reads, so its state only repeats, and it is not offered for
//   preemption again until it stores or loses the turn. A preemption later
//   in the spin would only repeat one made earlier, with fewer steps left.
//   o.espera must be at least the loads a body can make in a row before it
//   spins, plus one turn of its wait.
// - A run is cut after o.pasos operations: a thread spinning in a wait that
//   no one can open would run for ever. A cut run is no failure. Its threads
//   are unwound, one at a time, by throwing planificador::corte from their
//   next load or seccion_critica(), so bodies must let it pass. A store never
//   throws, so that it may stand in a destructor (a lock left through
//   rt::al_salir): after the cut it goes on, and so do the operations met
//   while unwinding, unscheduled. Loads and seccion_critica() must not be
//   reached from a destructor.
// - seccion_critica() is called by a body from inside its critical section:
//   it counts the thread in, hands over, counts it out, and marks the run
//   if another thread came in meanwhile.
// - Bodies must be deterministic given the schedule. Any other exception
//   that leaves a body cuts its run and comes out of explorar.
// - An order weaker than seq_cst given to any atomico operation is counted,
//   also outside explorar, where the operations are plain and
//   seccion_critica() does nothing.
//
// Every hand-off goes through one mutex (a condition variable per thread),
// so whatever one thread wrote is visible to the next one that runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace apoyo {

class planificador {
 public:
  static constexpr int max_hilos = 8;

  struct opciones {
    int hilos = 2;
    int expulsiones = 2;
    long pasos = 100;
    int espera = 16;
  };

  struct resultado {
    long corridas = 0;
    long cortadas = 0;          // reached the bound of steps
    long completas = 0;         // every body returned
    long con_dos_dentro = 0;    // two threads inside the critical section at once
    std::string primer_choque;  // the first such schedule, as "thread:operations ..."
    long ordenes_debiles = 0;   // operations given an order weaker than seq_cst
    std::string una_orden_debil;  // the last of them, as "store release"
  };

  struct corte {};  // unwinds the threads of a cut run

  template <class Preparar, class Cuerpo>
  static resultado explorar(const opciones& o, Preparar&& preparar, Cuerpo&& cuerpo);

  static void seccion_critica() {
    corrida* r = en_curso;
    if (!r || deshaciendo) return;
    std::unique_lock l(r->mu);
    if (++r->dentro > 1) r->choque = true;
    const lista otros = r->sin_acabar(yo);
    if (otros.n > 0) r->pasar_a(r->elegir(otros), l);
    --r->dentro;
  }

  // Called by atomico before each operation.
  static void punto(bool carga) {
    corrida* r = en_curso;
    if (!r || deshaciendo || std::uncaught_exceptions() > 0) return;
    std::unique_lock l(r->mu);
    if (r->cortada || ++r->pasos > r->o.pasos) {
      r->cortada = true;
      if (carga) deshacer();
      return;  // a store may stand in a destructor: it goes on, alone, to the next load
    }
    r->anotar(yo);
    r->seguidas = carga ? r->seguidas + 1 : 0;
    lista candidatos;
    candidatos.poner(yo);
    if (r->expulsiones < r->o.expulsiones && r->seguidas <= r->o.espera) {
      const lista otros = r->sin_acabar(yo);
      for (int k = 0; k < otros.n; ++k) candidatos.poner(otros.v[k]);
    }
    const int j = r->elegir(candidatos);
    if (j == yo) return;
    ++r->expulsiones;
    r->pasar_a(j, l, carga);
  }

  static void orden(const char* que, std::memory_order o) {
    if (o == std::memory_order_seq_cst) return;
    const char* nombres[] = {"relaxed", "consume", "acquire", "release", "acq_rel"};
    const auto i = static_cast<std::size_t>(o);
    debiles().registrar(std::string(que) + " " + (i < std::size(nombres) ? nombres[i] : "?"));
  }

 private:
  struct lista {  // threads, in order
    int v[max_hilos];
    int n = 0;
    void poner(int h) { v[n++] = h; }
  };

  struct decision {
    int eleccion;  // index among the candidates; the first is the default
    int opciones;
  };

  // The state of the runs, shared by the threads under mu. The threads are
  // made once and kept for every run: each waits for its first turn in the
  // next run (ronda), runs its body and hands over at its end.
  struct corrida {
    corrida(const opciones& o, std::vector<decision>& camino)
        : o(o),
          camino(camino),
          turno(std::make_unique<std::condition_variable[]>(static_cast<std::size_t>(o.hilos))) {}

    // A fresh run; under mu.
    void empezar() {
      d = 0;
      std::fill(std::begin(acabado), std::end(acabado), false);
      pasos = 0;
      expulsiones = 0;
      seguidas = 0;
      cortada = choque = terminada = false;
      dentro = 0;
      tramos.clear();
      ++ronda;
      dar_turno(elegir(sin_acabar(-1)));
    }

    lista sin_acabar(int salvo) const {
      lista l;
      for (int j = 0; j < o.hilos; ++j)
        if (j != salvo && !acabado[j]) l.poner(j);
      return l;
    }

    // Replays the recorded choice, or takes the default and records it. A
    // replay that meets other candidates than recorded cuts the run and
    // fails explorar.
    int elegir(const lista& candidatos) {
      if (cortada || candidatos.n == 1) return candidatos.v[0];
      if (d == camino.size()) camino.push_back({0, candidatos.n});
      const decision c = camino[d++];
      if (c.opciones == candidatos.n) return candidatos.v[c.eleccion];
      if (!error)
        error = std::make_exception_ptr(std::logic_error("a body is not deterministic under the schedule"));
      cortada = true;
      return candidatos.v[0];
    }

    void dar_turno(int j) {
      actual = j;
      seguidas = 0;
      turno[static_cast<std::size_t>(j)].notify_one();
    }

    // Hands over to j and waits for the turn to come back; unwinds if the
    // run was cut meanwhile and the caller may throw.
    void pasar_a(int j, std::unique_lock<std::mutex>& l, bool puede_lanzar = true) {
      dar_turno(j);
      turno[static_cast<std::size_t>(yo)].wait(l, [&] { return actual == yo; });
      if (cortada && puede_lanzar) deshacer();
    }

    void anotar(int hilo) {
      if (tramos.empty() || tramos.back().first != hilo) tramos.emplace_back(hilo, 0);
      ++tramos.back().second;
    }

    std::string calendario() const {
      std::string s;
      for (const auto& [hilo, n] : tramos)
        s += (s.empty() ? "" : " ") + std::to_string(hilo) + ":" + std::to_string(n);
      return s;
    }

    // Thread i, for every run until the last.
    template <class Cuerpo>
    void hilo(int i, Cuerpo& cuerpo) {
      en_curso = this;
      yo = i;
      for (long vista = 0;;) {
        bool correr;
        {
          std::unique_lock l(mu);
          turno[static_cast<std::size_t>(i)].wait(l, [&] { return fin || (ronda != vista && actual == i); });
          if (fin) break;
          vista = ronda;
          correr = !cortada;
        }
        deshaciendo = false;
        if (correr) try {
            cuerpo(i);
          } catch (const corte&) {
          } catch (...) {
            std::lock_guard l(mu);
            if (!error) error = std::current_exception();
            cortada = true;
          }
        std::lock_guard l(mu);
        acabado[i] = true;
        const lista otros = sin_acabar(i);
        if (otros.n > 0) {
          dar_turno(elegir(otros));
        } else {
          actual = -1;
          terminada = true;
          fin_de_ronda.notify_one();
        }
      }
      en_curso = nullptr;
    }

    const opciones& o;
    std::vector<decision>& camino;
    std::size_t d = 0;  // the next decision of camino
    std::mutex mu;
    std::unique_ptr<std::condition_variable[]> turno;  // one per thread
    std::condition_variable fin_de_ronda;
    long ronda = 0;
    bool fin = false;  // no more runs
    int actual = -1;   // the thread that may run; -1 between runs
    bool acabado[max_hilos] = {};
    bool terminada = false;  // every thread has finished this run
    long pasos = 0;
    int expulsiones = 0;
    int seguidas = 0;  // loads in a row of the running thread
    bool cortada = false;
    int dentro = 0;
    bool choque = false;
    std::vector<std::pair<int, long>> tramos;  // who ran how many operations, in turn
    std::exception_ptr error;
  };

  struct registro {
    std::mutex mu;
    long n = 0;
    std::string ultima;
    void registrar(std::string que) {
      std::lock_guard l(mu);
      ++n;
      ultima = std::move(que);
    }
    std::pair<long, std::string> leer() {
      std::lock_guard l(mu);
      return {n, ultima};
    }
  };
  static registro& debiles() {
    static registro r;
    return r;
  }

  [[noreturn]] static void deshacer() {
    deshaciendo = true;
    throw corte{};
  }

  static inline thread_local corrida* en_curso = nullptr;
  static inline thread_local int yo = -1;
  static inline thread_local bool deshaciendo = false;
};

template <class Preparar, class Cuerpo>
planificador::resultado planificador::explorar(const opciones& o, Preparar&& preparar, Cuerpo&& cuerpo) {
  if (o.hilos < 1 || o.hilos > max_hilos) throw std::invalid_argument("planificador: 1 to 8 threads");
  resultado res;
  const long debiles_antes = debiles().leer().first;
  std::vector<decision> camino;
  corrida r(o, camino);
  std::vector<std::thread> hilos;
  struct al_final {  // also when preparar or a body fails
    corrida& r;
    std::vector<std::thread>& hilos;
    ~al_final() {
      {
        std::lock_guard l(r.mu);
        r.fin = true;
        for (int i = 0; i < r.o.hilos; ++i) r.turno[static_cast<std::size_t>(i)].notify_one();
      }
      for (auto& h : hilos) h.join();
    }
  } parar{r, hilos};
  for (int i = 0; i < o.hilos; ++i) hilos.emplace_back([&r, i, &cuerpo] { r.hilo(i, cuerpo); });

  do {
    preparar();
    std::unique_lock l(r.mu);
    r.empezar();
    r.fin_de_ronda.wait(l, [&] { return r.terminada; });
    if (r.error) std::rethrow_exception(r.error);

    ++res.corridas;
    ++(r.cortada ? res.cortadas : res.completas);
    if (r.choque && res.con_dos_dentro++ == 0) res.primer_choque = r.calendario();

    // The next schedule: the last choice that has an untried alternative
    // takes it; everything after it is left to the defaults.
    camino.resize(r.d);
    while (!camino.empty() && camino.back().eleccion + 1 >= camino.back().opciones) camino.pop_back();
    if (!camino.empty()) ++camino.back().eleccion;
  } while (!camino.empty());

  const auto [debiles_despues, ultima] = debiles().leer();
  res.ordenes_debiles = debiles_despues - debiles_antes;
  if (res.ordenes_debiles > 0) res.una_orden_debil = ultima;
  return res;
}

// An atomic variable for the lock templates under the scheduler: load() and
// store() as std::atomic's, each a scheduling point, every order other than
// seq_cst counted. The operation itself is always seq_cst: only one thread
// runs at a time, and the count is what tells a weak order.
template <class T>
class atomico {
 public:
  constexpr atomico() noexcept : v_(T{}) {}
  constexpr explicit atomico(T v) noexcept : v_(v) {}
  atomico(const atomico&) = delete;
  atomico& operator=(const atomico&) = delete;

  T load(std::memory_order o = std::memory_order_seq_cst) const {
    planificador::orden("load", o);
    planificador::punto(true);
    return v_.load();
  }
  void store(T v, std::memory_order o = std::memory_order_seq_cst) {
    planificador::orden("store", o);
    planificador::punto(false);
    v_.store(v);
  }

 private:
  std::atomic<T> v_;
};

// What the schedules of a lock test must show: never two threads inside at
// once, no operation weaker than seq_cst, and some schedule in which every
// thread got through all its turns.
inline testing::AssertionResult cerrojo_correcto(const planificador::resultado& r) {
  if (r.con_dos_dentro > 0)
    return testing::AssertionFailure() << r.con_dos_dentro << " schedules let two threads in, the first "
                                       << "(thread:operations): " << r.primer_choque;
  if (r.ordenes_debiles > 0)
    return testing::AssertionFailure() << r.ordenes_debiles << " operations weaker than seq_cst, as "
                                       << r.una_orden_debil;
  if (r.completas == 0) return testing::AssertionFailure() << "no schedule let every thread through";
  return testing::AssertionSuccess();
}

}  // namespace apoyo
