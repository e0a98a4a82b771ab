/*
 * Two fixed tasks share a busy-wait lock and a queue. iniciar makes the queue before starting
 * either, because a turno inserts into it; the scope guard set right after entrar lowers the flag
 * on every way out.
 */
#include "peterson2p.h"

#include "al_salir.h"
#include "productores_consumidores.h"
#include "reloj.h"

namespace peterson2p {

c::cola* cola = nullptr;
std::atomic<bool> estp1{false};
std::atomic<bool> estp2{false};
std::atomic<std::int32_t> ultp{1};

productor p1{1};
productor p2{2};

namespace {

std::atomic<bool>& bandera(std::int32_t yo) { return yo == 1 ? estp1 : estp2; }

// One test of the wait: ultp first, then the other's flag, both loaded afresh.
bool cede(std::int32_t yo, const std::atomic<bool>& otra) {
  const bool pidio_despues = ultp.load() == yo;
  const bool otra_quiere = otra.load();
  return pidio_despues && otra_quiere;
}

}  // namespace

void entrar(std::int32_t yo) {
  // 3 - yo names the other task: 1 gives 2, 2 gives 1.
  const std::atomic<bool>& otra = bandera(3 - yo);
  // With the two stores swapped, task 1 could set ultp to 1, task 2 set it to 2, raise its flag
  // and enter seeing estp1 down; task 1 would then find ultp at 2 and enter too.
  bandera(yo).store(true);  // the flag before the turn
  ultp.store(yo);
  while (cede(yo, otra)) {
  }
}

void salir(std::int32_t yo) { bandera(yo).store(false); }

void productor::preparar() {
  items = productores_consumidores::numerador(yo * 1000);
  g = rt::generador(1, 5);
}

void productor::sembrar() { g.sembrar(); }

void productor::turno() {
  entrar(yo);
  rt::al_salir dejar([this] { salir(yo); });  // also when the turn fails
  rt::pausar(g.sacar());
  const std::int32_t item = items.siguiente();
  productores_consumidores::linea("    Producido: ", item);
  c::insertar(cola, item);
}

void productor::ejecutar() {
  sembrar();
  for (;;) turno();
}

void iniciar() {
  c::inicializar(cola);
  rt::arrancar(p1, "p1");
  rt::arrancar(p2, "p2");
}

}  // namespace peterson2p
