#include "consuproducsemaforo.h"

#include "al_salir.h"
#include "productores_consumidores.h"
#include "reloj.h"

namespace consuproducsemaforo {

std::int32_t buffer = 0;
tsemaforo::semaforo huecovacio{1, "huecovacio"};
tsemaforo::semaforo huecolleno{0, "huecolleno"};
constinit const estado del_programa{huecovacio, huecolleno, buffer};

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
  linea("    Producido: ", item);  // before asking for the slot, free or not
  e.huecovacio.wait();
  rt::al_salir anunciar([&] { e.huecolleno.send(); });  // stored, even if its line fails
  e.buffer = item;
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
  {
    rt::al_salir liberar([&] { e.huecovacio.send(); });  // taken, even if its line fails
    item = e.buffer;  // the slot keeps its value; the protocol keeps it from being read twice
    linea("    Extraido:  ", item);
  }
  rt::pausar(r->sacar());
  productores_consumidores::linea_de_consumidor(id, ":  ", item);
}

void consumidor::sembrar() { r->sembrar(); }

void consumidor::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

void iniciar(std::int32_t numproductores, std::int32_t numconsumidores) {
  for (std::int32_t i = 1; i <= numproductores; ++i) pp = rt::crear<productor>("pp", i);
  for (std::int32_t j = 1; j <= numconsumidores; ++j) pc = rt::crear<consumidor>("pc", j);
}

}  // namespace consuproducsemaforo
