// A small program for the end-of-program tests: reads a case number and acts
// it out with program-wide and heap semaphores.
#include <stdexcept>

#include "consola.h"
#include "programa.h"
#include "respuesta.h"
#include "servidor.h"
#include "tsemaforo.h"

namespace {

tsemaforo::semaforo lleno{0, "lleno"};
tsemaforo::semaforo cerrojo{1, "cerrojo"};

enum caso {
  ocioso = 0,
  bloqueado = 1,
  trabajador_que_acaba = 2,
  trabajador_que_falla = 3,
  servidor_por_crear = 4,
};

// A server that ends with the program, started as any task is: how it ends
// is its own, whoever starts it.
class servidor_suelto final : public rt::servidor<1> {
 public:
  servidor_suelto() : rt::servidor<1>(rt::fin::con_el_programa) {}

 private:
  void ejecutar() override {
    while (rt::llamada* ll = aceptar({true})) liberar(ll);
  }
};

class trabajador : public rt::tarea {
 public:
  explicit trabajador(int c) : caso_(c) {}

 private:
  void ejecutar() override {
    if (caso_ == bloqueado) lleno.wait();  // nobody ever sends
    tsemaforo::psemaforo propio = tsemaforo::nuevo_semaforo(0, "propio");
    propio->send();
    propio->wait();
    cerrojo.wait();
    rt::escribir("hecho\n");
    cerrojo.send();
    if (caso_ == trabajador_que_falla) throw std::runtime_error("fallo del trabajador");
  }
  int caso_;
};

void principal() {
  int c = rt::leer_respuesta();
  tsemaforo::nuevo_semaforo(1, "del_principal");
  if (c == servidor_por_crear) rt::crear<servidor_suelto>("suelto");
  else if (c != ocioso) rt::crear<trabajador>("trabajador", c);
}

}  // namespace

int main() { rt::programa("programa_semaforos", principal); }
