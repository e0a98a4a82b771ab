/*
 * Runs two producers that share a queue and a two-task lock, each holding its turn for a whole
 * pass. iniciar makes the queue before starting either task, since a pass inserts into it.
 */
#include "peterson2p.h"

#include "al_salir.h"
#include "productores_consumidores.h"

namespace peterson2p {

c::cola* cola = nullptr;
std::atomic<bool> estp1{false};
std::atomic<bool> estp2{false};
// The starting value decides nothing, as entrar stores the caller's number before it reads this.
std::atomic<std::int32_t> ultp{1};

productor p1{1};
productor p2{2};

void entrar(std::int32_t id) {
  if (id == 1) entrar(id, estp1, estp2, ultp);
  else entrar(id, estp2, estp1, ultp);
}

void salir(std::int32_t id) { salir(id == 1 ? estp1 : estp2); }

void productor::preparar() {
  base = id * 1000;
  contador = 0;
  r.emplace(1, 5);
}

void productor::ciclo() {
  entrar(id);
  rt::al_salir dejar([this] { salir(id); });  // also when the pass fails
  productores_consumidores::producir(*r, base, contador, cola);
}

void productor::sembrar() { r->sembrar(); }

void productor::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

void iniciar() {
  c::inicializar(cola);
  rt::arrancar(p1, "p1");
  rt::arrancar(p2, "p2");
}

}  // namespace peterson2p
