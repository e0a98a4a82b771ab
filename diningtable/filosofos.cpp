/*
 * Builds the table and runs it. iniciar fills the shared fork array and then creates the tasks;
 * each looks up its two semaphores once and repeats ciclo on them for ever. The print semaphore is
 * taken inside the forks for the eating line and alone for the thinking line.
 */
#include "filosofos.h"

#include <stdexcept>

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
  imprimir(accion, id);
  permisoimpresion.send();
}

}  // namespace

void ciclo(std::int32_t id, tsemaforo::semaforo& primero, tsemaforo::semaforo& segundo,
           rt::generador& g) {
  primero.wait();
  segundo.wait();
  rt::pausar(g.sacar());
  linea(come, id);  // both forks still held
  primero.send();
  segundo.send();
  rt::pausar(g.sacar());
  linea(piensa, id);
}

void filosofo::preparar() { g_.emplace(1, 2); }

void filosofo::ejecutar() {
  g_->sembrar();
  // Bound once for the whole run: iniciar stored every fork before this task existed, and nothing
  // replaces an entry.
  tsemaforo::semaforo& primero = *(*tenedor)[tenedores_.primero];
  tsemaforo::semaforo& segundo = *(*tenedor)[tenedores_.segundo];
  for (;;) ciclo(id_, primero, segundo, *g_);
}

// numfilos must be set before construction, since at 0 the remainder in tenedores_de would divide
// by zero.
fildiestro::fildiestro(std::int32_t id) : filosofo(id, tenedores_de(id, numfilos)) {}

// At a table of 5, philosopher 1 gets {1, 2} and 4 gets {4, 5}. Number 5 would get {5, 1}, higher
// fork first, so that seat takes filzurdo instead.
tenedores fildiestro::tenedores_de(std::int32_t id, std::int32_t n) { return {id, id % n + 1}; }

filzurdo::filzurdo(std::int32_t id) : filosofo(id, tenedores_de(id, numfilos)) {}

// {1, 5} at a table of 5: it waits for fork 1 before it holds fork 5, so philosopher 4 can still
// get fork 5.
tenedores filzurdo::tenedores_de(std::int32_t, std::int32_t n) { return {1, n}; }

void iniciar(std::int32_t numfilosofos) {
  if (numfilosofos < 2)
    throw std::invalid_argument("iniciar: hacen falta al menos 2 filosofos");
  numfilos = numfilosofos;
  tenedor = new vecsemaforos(numfilos);
  for (std::int32_t i = 1; i <= numfilos; ++i)
    (*tenedor)[i] = tsemaforo::nuevo_semaforo(1, "tenedor");
  for (std::int32_t j = 1; j <= numfilos - 1; ++j) pfd = rt::crear<fildiestro>("pfd", j);
  pfz = rt::crear<filzurdo>("pfz", numfilos);
}

}  // namespace filosofos
