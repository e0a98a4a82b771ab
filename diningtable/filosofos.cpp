/*
 * Seats the philosophers and runs their endless passes. iniciar sets numfilos and fills the fork
 * table before it creates any of them, since the constructors work out fork numbers from numfilos
 * and ciclo looks them up in the table. Within a pass, linea asks for permisoimpresion while the
 * forks may still be held, but no fork is asked for while that permission is held, so printing
 * adds no ring of waits.
 */
#include "filosofos.h"

#include <stdexcept>
#include <string_view>

#include "al_salir.h"
#include "consola.h"
#include "reloj.h"

namespace filosofos {

std::int32_t numfilos = 0;
vecsemaforos* tenedor = nullptr;
tsemaforo::semaforo permisoimpresion{1, "permisoimpresion"};
fildiestro* pfd = nullptr;
filzurdo* pfz = nullptr;

vecsemaforos::vecsemaforos(std::int32_t ultimo)
    : entradas_(static_cast<std::size_t>(ultimo), nullptr) {}

tsemaforo::psemaforo& vecsemaforos::operator[](std::int32_t i) {
  // i - 1 below 0 wraps to a huge index, which at() refuses as well.
  return entradas_.at(static_cast<std::size_t>(i) - 1);
}

void imprimir(char accion, std::int32_t id) {
  std::string_view resto;
  if (accion == come) resto = " esta Comiendo";
  else if (accion == piensa) resto = " esta Pensando";
  else throw std::invalid_argument("imprimir: codigo de accion desconocido");
  rt::escribir("El Filosofo ");
  rt::escribir(id);
  rt::escribir(resto);
  rt::nueva_linea();
}

namespace {

void linea(char accion, std::int32_t id) {
  permisoimpresion.wait();
  rt::al_salir soltar([] { permisoimpresion.send(); });  // also when the console fails
  imprimir(accion, id);
}

}  // namespace

// r is empty until this has run, and both sembrar and ciclo dereference it, so it must come before
// either.
void filosofo::preparar() { r.emplace(1, 2); }

void filosofo::ciclo() {
  tsemaforo::semaforo& primero = *(*tenedor)[orden.primero];
  tsemaforo::semaforo& segundo = *(*tenedor)[orden.segundo];
  primero.wait();
  segundo.wait();
  {
    rt::al_salir dejar([&] {  // also when the eating line fails
      primero.send();
      segundo.send();
    });
    rt::pausar(r->sacar());
    linea(come, id);  // both forks still held
  }
  // The inner block has ended and given both forks back, so neighbours can eat during this pause.
  rt::pausar(r->sacar());
  linea(piensa, id);
}

void filosofo::sembrar() { r->sembrar(); }

void filosofo::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

fildiestro::fildiestro(std::int32_t id) : filosofo(id, tenedores_de(id, numfilos)) {}

// At a table of 5, philosopher 4 gets forks 4 and 5. The remainder would wrap to fork 1 only for
// id 5, the seat iniciar gives to the left-handed one.
tenedores fildiestro::tenedores_de(std::int32_t id, std::int32_t n) {
  return {id, id % n + 1};
}

filzurdo::filzurdo(std::int32_t id) : filosofo(id, tenedores_de(id, numfilos)) {}

tenedores filzurdo::tenedores_de(std::int32_t, std::int32_t n) { return {1, n}; }

void iniciar(std::int32_t numfilosofos) {
  if (numfilosofos < 2) throw std::invalid_argument("iniciar: hacen falta al menos 2 filosofos");
  numfilos = numfilosofos;
  tenedor = new vecsemaforos(numfilos);
  for (std::int32_t i = 1; i <= numfilos; ++i) (*tenedor)[i] = tsemaforo::nuevo_semaforo(1, "tenedor");
  for (std::int32_t j = 1; j <= numfilos - 1; ++j) pfd = rt::crear<fildiestro>("pfd", j);
  pfz = rt::crear<filzurdo>("pfz", numfilos);
}

}  // namespace filosofos
