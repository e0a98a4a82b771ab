#include <gtest/gtest.h>

#include "semaforo_prueba.h"
#include "vida.h"

namespace {

// Ends this test process's servers as the end of a program does, then calls
// one: the request fails at once instead of blocking.
TEST(Semaforo, UnaPeticionAUnServidorTerminadoFallaEnElLlamador) {
  tsemaforo::psemaforo s = tsemaforo::nuevo_semaforo(1, "terminado");
  s->wait();
  s->send();
  rt::detalle::fin_del_principal();  // the only client left was this thread
  bool fallo = false;
  ASSERT_TRUE(prueba::hasta([&] {
    try {
      s->wait();
      s->send();  // still served: the server had not ended yet
    } catch (const rt::servidor_terminado&) {
      fallo = true;
    }
    return fallo;
  }));
}

}  // namespace
