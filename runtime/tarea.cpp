#include "tarea.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <list>
#include <thread>
#include <vector>

#include "programa.h"
#include "vida.h"

namespace rt {

// What the program knows of its tasks. Made on first use and never destroyed,
// so that it is there for tasks started during static initialisation and for
// tasks that still run while the process exits.
struct vida {
  std::mutex mu;
  std::list<std::thread> hilos;                  // guarded by mu; joined by esperar_tareas()
  std::vector<servidor_que_termina*> servidores;  // guarded by mu
  // The main procedure (until it has returned or failed) and every task that
  // is not a server ending with the program. Guarded by mu.
  std::int64_t clientes = 1;
  bool fin = false;                               // guarded by mu
  std::atomic<bool> fallo_en_tarea{false};

  static vida& la() {
    static vida* v = new vida;
    return *v;
  }
};

namespace {

// One client fewer; whoever takes the count to 0 ends the servers.
void baja_de_cliente() {
  vida& v = vida::la();
  std::vector<servidor_que_termina*> fin;
  {
    std::lock_guard l(v.mu);
    if (--v.clientes > 0) return;
    v.fin = true;
    fin = v.servidores;
  }
  for (servidor_que_termina* s : fin) s->fin_del_programa();
}

void nombrar_hilo(const std::string& nombre) {
  char corto[16] = {};
  nombre.copy(corto, sizeof corto - 1);
  pthread_setname_np(pthread_self(), corto);  // a name is a diagnostic aid; failing is harmless
}

}  // namespace

struct hilo_de_tarea {
  static void cuerpo(tarea* t, clase c) {
    nombrar_hilo(t->nombre_);
    bool preparada = false;
    try {
      t->preparar();
      preparada = true;
    } catch (...) {
    }
    t->avisar_preparada();  // the starter goes on either way
    if (preparada) {
      try {
        t->ejecutar();
      } catch (...) {
        preparada = false;
      }
    }
    if (!preparada) vida::la().fallo_en_tarea.store(true);
    if (c == clase::cliente) baja_de_cliente();
  }
};

void tarea::lanzar(std::string_view nombre, clase c) {
  nombre_ = nombre;
  vida& v = vida::la();
  std::lock_guard l(v.mu);
  if (c == clase::cliente) ++v.clientes;  // before the thread exists, so the count never reads 0 early
  try {
    v.hilos.emplace_back(&hilo_de_tarea::cuerpo, this, c);
  } catch (...) {
    if (c == clase::cliente) --v.clientes;  // the creator is a client, so this never reaches 0
    throw;
  }
}

void tarea::avisar_preparada() {
  std::lock_guard l(mu_);
  preparada_ = true;
  cv_.notify_one();  // under the lock: the starter may otherwise see the flag and go on first
}

void tarea::esperar_preparacion() {
  std::unique_lock l(mu_);
  cv_.wait(l, [this] { return preparada_; });
}

void arrancar(tarea& t, std::string_view nombre, clase c) {
  t.lanzar(nombre, c);
  t.esperar_preparacion();
}

void arrancar_juntas(std::span<const inicio> tareas) {
  std::size_t lanzadas = 0;
  try {
    for (; lanzadas < tareas.size(); ++lanzadas)
      tareas[lanzadas].t->lanzar(tareas[lanzadas].nombre, tareas[lanzadas].c);
  } catch (...) {
    for (std::size_t i = 0; i < lanzadas; ++i) tareas[i].t->esperar_preparacion();
    throw;
  }
  for (const inicio& i : tareas) i.t->esperar_preparacion();
}

void registrar(servidor_que_termina& s) {
  vida& v = vida::la();
  std::lock_guard l(v.mu);
  v.servidores.push_back(&s);
}

namespace detalle {

void fin_del_principal() { baja_de_cliente(); }

bool esperar_tareas() {
  vida& v = vida::la();
  for (;;) {
    std::thread h;
    {
      std::lock_guard l(v.mu);
      if (v.hilos.empty()) break;
      h = std::move(v.hilos.front());
      v.hilos.pop_front();
    }
    h.join();
  }
  return !v.fallo_en_tarea.load();
}

}  // namespace detalle
}  // namespace rt
