/*
 * Moves items from producers to consumers through one bounded queue. producir turns a free place
 * into a stored item and consumir turns it back, each touching the queue only under mutexbuff; the
 * workers just repeat these cycles on del_programa.
 */
#include "consuproducsemaforo.h"

#include "reloj.h"

namespace consuproducsemaforo {

// With no cycle under way this and huecolleno add up to 1000000: after 3 items stored and 1 taken
// they stand at 999998 and 2.
tsemaforo::semaforo huecovacio{1000000, "huecovacio"};
tsemaforo::semaforo huecolleno{0, "huecolleno"};
tsemaforo::semaforo mutexbuff{1, "mutexbuff"};
c::cola* cola = nullptr;
// Holds a reference to the pointer cola, not its value, so it sees the queue that iniciar makes
// later.
constinit const estado del_programa{huecovacio, huecolleno, mutexbuff, cola};

productor* pp = nullptr;
consumidor* pc = nullptr;

using productores_consumidores::linea;

void producir(productores_consumidores::numerador& n, rt::generador& r, const estado& e) {
  rt::pausar(r.sacar());
  const std::int32_t item = n.siguiente();
  linea("    Producido: ", item);  // before asking for a place, free or not
  // In the other order, a producer facing a full queue would sleep holding mutexbuff, which a
  // consumer needs to free a place.
  e.huecovacio.wait();
  e.mutexbuff.wait();
  c::insertar(e.cola, item);
  linea("    Guardado:  ", item);
  e.mutexbuff.send();
  e.huecolleno.send();
}

void consumir(std::int32_t id, std::int32_t& dato, rt::generador& r, const estado& e) {
  e.huecolleno.wait();
  e.mutexbuff.wait();
  if (!c::esvacia(e.cola)) {  // always holds: huecolleno counts what the queue has
    c::extraer(e.cola, dato);
    linea("    Extraido:  ", dato);
  }
  e.mutexbuff.send();
  e.huecovacio.send();
  // Paused with no semaphore held, so other workers can use the queue meanwhile.
  rt::pausar(r.sacar());
  productores_consumidores::linea_de_consumidor(id, ":  ", dato);
}

void productor::preparar() {
  numerador_ = productores_consumidores::numerador(id_ * 1000);
  r_.emplace(1, 2);
}

void productor::ejecutar() {
  r_->sembrar();
  for (;;) producir(numerador_, *r_);
}

void consumidor::preparar() { r_.emplace(1, 2); }

void consumidor::ejecutar() {
  r_->sembrar();
  for (;;) consumir(id_, dato_, *r_);
}

void iniciar(std::int32_t numproductores, std::int32_t numconsumidores) {
  c::inicializar(cola);
  for (std::int32_t i = 1; i <= numproductores; ++i) pp = rt::crear<productor>("pp", i);
  for (std::int32_t j = 1; j <= numconsumidores; ++j) pc = rt::crear<consumidor>("pc", j);
}

}  // namespace consuproducsemaforo
