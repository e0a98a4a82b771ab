/*
 * Puts the program's producers and consumers under one filter lock. iniciaestado fixes the counts,
 * the queue and both vectors before iniciar creates a worker, because the counts set the number of
 * levels and where the consumers' slots begin. Each pass keeps the lock from start to end, its
 * pause included, so the workers' passes never overlap.
 */
#include "peterson2n.h"

#include <algorithm>
#include <limits>
#include <new>

#include "al_salir.h"
#include "productores_consumidores.h"

namespace peterson2n {

std::int32_t numproduc = 0;
std::int32_t numconsum = 0;
c::cola* cola = nullptr;
vector* vestprocesos = nullptr;
vector* vultprocesos = nullptr;
productor* pp = nullptr;
consumidor* pc = nullptr;

vector* iniciavectorpt(vector* v) {
  // Level 0 holds nobody back: a worker inside entrar has a level of at least 1, so the test for a
  // lower level succeeds at once.
  for (std::int32_t i = 1; i <= v->ultimo(); ++i) (*v)[i].store(0);
  return v;
}

void iniciaestado(std::int32_t numproductores, std::int32_t numconsumidores) {
  // A negative count is no worker of that kind, and it must not shorten the
  // vectors below the slots of the other kind's workers.
  numproduc = std::max(numproductores, 0);
  numconsum = std::max(numconsumidores, 0);
  c::inicializar(cola);
  // Added in 64 bits because two valid counts can pass the 32-bit limit: 2000000000 and 2000000000
  // make 4000000000, which the next test refuses before the narrowing casts.
  const std::int64_t n = std::int64_t{numproduc} + numconsum;
  if (n > std::numeric_limits<std::int32_t>::max()) throw std::bad_array_new_length();
  vestprocesos = new vector(static_cast<std::int32_t>(n));
  vultprocesos = new vector(static_cast<std::int32_t>(n));
  vestprocesos = iniciavectorpt(vestprocesos);
  vultprocesos = iniciavectorpt(vultprocesos);
}

void iniciar(std::int32_t numproductores, std::int32_t numconsumidores) {
  iniciaestado(numproductores, numconsumidores);
  for (std::int32_t i = 1; i <= numproduc; ++i) pp = rt::crear<productor>("pp", i);
  for (std::int32_t j = 1; j <= numconsum; ++j) pc = rt::crear<consumidor>("pc", j);
}

void entrar(std::int32_t s) { entrar(s, numproduc + numconsum, *vestprocesos, *vultprocesos); }
void salir(std::int32_t s) { salir(s, *vestprocesos); }

void productor::preparar() {
  base = id * 1000;
  contador = 0;
  r.emplace(1, 2);
}

void productor::ciclo() {
  entrar(id);
  rt::al_salir dejar([this] { salir(id); });  // also when the pass fails
  productores_consumidores::producir(*r, base, contador, cola);
}

void productor::sembrar() { r->sembrar(); }

void productor::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

void consumidor::preparar() {
  // With 3 producers, consumer 2 gets slot 5, clear of the producers' slots 1 to 3.
  numproceso = numproduc + id;
  r.emplace(1, 2);
}

void consumidor::ciclo() {
  entrar(numproceso);
  rt::al_salir dejar([this] { salir(numproceso); });  // also when the pass fails
  productores_consumidores::consumir(*r, id, cola);
}

void consumidor::sembrar() { r->sembrar(); }

void consumidor::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

}  // namespace peterson2n
