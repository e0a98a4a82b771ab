/*
 * Writes the producers' and consumers' output lines piece by piece, and asks for both worker
 * counts before handing them to the given start function.
 */
#include "productores_consumidores.h"

#include "consola.h"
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

void principal(void (*iniciar)(std::int32_t, std::int32_t)) {
  // Separate statements fix the order of the questions; arguments of one call could be evaluated
  // in either order.
  std::int32_t productores = rt::preguntar("Indique el numero de Productores:  ");
  std::int32_t consumidores = rt::preguntar("Indique el numero de Consumidores: ");
  rt::nueva_linea();
  iniciar(productores, consumidores);
}

}  // namespace productores_consumidores
