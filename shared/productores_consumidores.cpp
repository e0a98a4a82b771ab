/*
 * Carries out single producer and consumer turns on a queue that the caller must guard, writes
 * their report lines piece by piece, and asks for the two counts before handing them to the
 * caller's start function.
 */
#include "productores_consumidores.h"

#include "consola.h"
#include "reloj.h"
#include "respuesta.h"

namespace productores_consumidores {

void linea(std::string_view texto, std::int32_t item) {
  rt::escribir(texto);
  rt::escribir(item);
  rt::nueva_linea();
}

void linea_de_consumidor(std::int32_t id, std::string_view separador, std::int32_t item) {
  rt::escribir("Consumidor ");
  rt::escribir(id);
  rt::escribir(separador);
  rt::escribir(item);
  rt::nueva_linea();
}

void producir(rt::generador& r, std::int32_t base, std::int32_t& contador, cola_de_items::cola*& cola) {
  rt::pausar(r.sacar());
  // With base 1000, contador 998 gives item 1999, and the next call wraps to 1000.
  const std::int32_t item = siguiente_item(base, contador);
  linea("    Producido: ", item);
  cola_de_items::insertar(cola, item);
}

void consumir(rt::generador& r, std::int32_t id, cola_de_items::cola*& cola) {
  // Leaves before drawing from r, so an empty turn neither pauses nor advances the generator.
  if (cola_de_items::esvacia(cola)) return;
  std::int32_t item = 0;
  cola_de_items::extraer(cola, item);
  rt::pausar(r.sacar());
  linea_de_consumidor(id, " : ", item);
}

void principal(void (*iniciar)(std::int32_t, std::int32_t)) {
  // Separate statements fix the order of the prompts; as arguments of one call they could be
  // evaluated in either order.
  std::int32_t productores = rt::preguntar("Indique el numero de Productores:  ");
  std::int32_t consumidores = rt::preguntar("Indique el numero de Consumidores: ");
  rt::nueva_linea();
  iniciar(productores, consumidores);
}

}  // namespace productores_consumidores
