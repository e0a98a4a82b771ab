#include "detalle/vida.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "descriptor.h"

namespace rt::detalle {
namespace {

struct hilo {
  template <class Cuerpo>
  hilo(tarea* t, Cuerpo&& c) : t(t), h(std::forward<Cuerpo>(c)) {}
  tarea* t;
  std::thread h;
};

struct vida {
  std::string nombre;  // written before any task starts, read only after
  std::mutex mu;
  std::list<hilo> hilos;                          // guarded by mu; joined by esperar_tareas()
  std::vector<servidor_que_termina*> servidores;  // guarded by mu
  // The main procedure (until it has returned or failed) and every task that
  // keeps the program alive. Guarded by mu.
  std::int64_t clientes = 1;
  std::atomic<bool> hubo_fallo{false};

  static vida& la() {
    static vida* v = new vida;
    return *v;
  }
};

// One client fewer; whoever takes the count to 0 ends the servers.
void baja_de_cliente() {
  vida& v = vida::la();
  std::vector<servidor_que_termina*> fin;
  {
    std::lock_guard l(v.mu);
    if (--v.clientes > 0) return;
    fin = v.servidores;
  }
  for (servidor_que_termina* s : fin) s->fin_del_programa();
}

}  // namespace

void nombrar_programa(std::string_view nombre) { vida::la().nombre = nombre; }

void informar(std::string_view causa) noexcept {
  try {
    std::string linea = vida::la().nombre;
    if (!linea.empty()) linea += ": ";
    linea += causa;
    linea += '\n';
    escribir_todo(STDERR_FILENO, linea);
  } catch (...) {  // memory exhausted: the report is lost
  }
}

void lanzar_hilo(tarea& t, fin f, std::function<void()> cuerpo) {
  const bool cliente = f == fin::propio;
  vida& v = vida::la();
  std::lock_guard l(v.mu);
  if (cliente) ++v.clientes;  // before the thread exists, so the count never reads 0 early
  try {
    // The node is made before the thread, so a failure leaves no thread behind.
    v.hilos.emplace_back(&t, [cliente, cuerpo = std::move(cuerpo)] {
      cuerpo();
      if (cliente) baja_de_cliente();
    });
  } catch (...) {
    if (cliente) --v.clientes;  // the creator is a client, so this never reaches 0
    throw;
  }
}

void fallo_en_tarea() noexcept { vida::la().hubo_fallo.store(true); }

void registrar(servidor_que_termina& s) {
  vida& v = vida::la();
  std::lock_guard l(v.mu);
  v.servidores.push_back(&s);
}

void fin_del_principal() { baja_de_cliente(); }

bool esperar_tareas() {
  vida& v = vida::la();
  for (;;) {
    std::thread h;
    {
      std::lock_guard l(v.mu);
      if (v.hilos.empty()) break;
      h = std::move(v.hilos.front().h);
      v.hilos.pop_front();
    }
    h.join();
  }
  return !v.hubo_fallo.load();
}

std::vector<tarea*> tareas_arrancadas() {
  vida& v = vida::la();
  std::lock_guard l(v.mu);
  std::vector<tarea*> r;
  for (const hilo& h : v.hilos) r.push_back(h.t);
  return r;
}

}  // namespace rt::detalle
