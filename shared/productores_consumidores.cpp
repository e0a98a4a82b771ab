#include "productores_consumidores.h"

#include "consola.h"
#include "respuesta.h"

namespace productores_consumidores {

void principal(void (*iniciar)(std::int32_t, std::int32_t)) {
  std::int32_t productores = rt::preguntar("Indique el numero de Productores:  ");
  std::int32_t consumidores = rt::preguntar("Indique el numero de Consumidores: ");
  rt::nueva_linea();
  iniciar(productores, consumidores);
}

}  // namespace productores_consumidores
