/*
 * Moves items from producers to consumers through a bounded queue. Each pass turns a free place
 * into a stored item or back again, so with no worker in mid-pass the two counts add up to
 * 1000000: 3 items stored means huecovacio at 999997 and huecolleno at 3. Pauses fall outside
 * mutexbuff, so a slow worker does not keep the others from the queue.
 */
#include "consuproducsemaforo.h"

#include "al_salir.h"
#include "productores_consumidores.h"
#include "reloj.h"

namespace consuproducsemaforo {

tsemaforo::semaforo huecovacio{1000000, "huecovacio"};
tsemaforo::semaforo huecolleno{0, "huecolleno"};
tsemaforo::semaforo mutexbuff{1, "mutexbuff"};
c::cola* cola = nullptr;
// constinit has the references bound at compile time, so start-up order cannot leave them unset
// for ciclo, which uses this object by default.
constinit const estado del_programa{huecovacio, huecolleno, mutexbuff, cola};

productor* pp = nullptr;
consumidor* pc = nullptr;

using productores_consumidores::linea;

void productor::preparar() {
  base = id * 1000;
  contador = 0;
  r.emplace(1, 2);
}

void productor::ciclo(const estado& e) {
  rt::pausar(r->sacar());
  const std::int32_t item = productores_consumidores::siguiente_item(base, contador);
  linea("    Producido: ", item);  // before asking for a place, free or not
  e.huecovacio.wait();
  e.mutexbuff.wait();
  bool guardado = false;
  rt::al_salir dejar([&] {
    e.mutexbuff.send();
    if (guardado) e.huecolleno.send();  // stored, even if its line fails
    else e.huecovacio.send();           // not stored: the place goes back
  });
  c::insertar(e.cola, item);
  // Set only once the insertion has returned: if that throws, the guard returns the place instead
  // of announcing an item that is not there.
  guardado = true;
  linea("    Guardado:  ", item);
}

void productor::sembrar() { r->sembrar(); }

void productor::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

void consumidor::preparar() { r.emplace(1, 2); }

void consumidor::ciclo(const estado& e) {
  e.huecolleno.wait();
  e.mutexbuff.wait();
  {
    rt::al_salir dejar([&] {  // taken, even if its line fails
      e.mutexbuff.send();
      e.huecovacio.send();
    });
    if (!c::esvacia(e.cola)) {  // always holds: huecolleno counts what the queue has
      c::extraer(e.cola, item);
      linea("    Extraido:  ", item);
    }
  }
  // The item now lives in this worker's own member, so pausing and reporting need neither the
  // queue nor its semaphore.
  rt::pausar(r->sacar());
  productores_consumidores::linea_de_consumidor(id, ":  ", item);
}

void consumidor::sembrar() { r->sembrar(); }

void consumidor::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

void iniciar(std::int32_t numproductores, std::int32_t numconsumidores) {
  c::inicializar(cola);
  for (std::int32_t i = 1; i <= numproductores; ++i) pp = rt::crear<productor>("pp", i);
  for (std::int32_t j = 1; j <= numconsumidores; ++j) pc = rt::crear<consumidor>("pc", j);
}

}  // namespace consuproducsemaforo
