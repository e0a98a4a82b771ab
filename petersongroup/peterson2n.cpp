#include "peterson2n.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

#include "al_salir.h"
#include "reloj.h"

namespace peterson2n {

std::int32_t numproduc = 0;
std::int32_t numconsum = 0;
c::cola* cola = nullptr;
vector* vestprocesos = nullptr;
vector* vultprocesos = nullptr;
productor* pp = nullptr;
consumidor* pc = nullptr;

vector::vector(std::int32_t ultimo)
    : ultimo_(ultimo),
      elementos_(std::make_unique<std::atomic<std::int32_t>[]>(static_cast<std::size_t>(std::max(ultimo, 0)))) {}

vector* iniciavectorpt(vector* v) {
  for (std::int32_t i = 1; i <= v->ultimo(); ++i) (*v)[i].store(0);
  return v;
}

void iniciaestado(std::int32_t numproductores, std::int32_t numconsumidores) {
  // A negative count is no worker of that kind, and it must not shorten the
  // vectors below the slots of the other kind's workers.
  numproduc = std::max(numproductores, 0);
  numconsum = std::max(numconsumidores, 0);
  c::inicializar(cola);
  std::int64_t n = std::int64_t{numproduc} + numconsum;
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

namespace {

// One test of the scan at level l: slot k's level, the own level and the mark
// of level l, each loaded afresh, in that order. Slot s may go past slot k
// when k is lower, or when someone has arrived at level l after s.
bool pasa(vector& niveles, vector& marcas, std::int32_t k, std::int32_t s, std::int32_t l) {
  std::int32_t suyo = niveles[k].load();
  std::int32_t mio = niveles[s].load();
  std::int32_t marca = marcas[l].load();
  return suyo < mio || marca != s;
}

}  // namespace

void entrar(std::int32_t s) {
  const std::int32_t n = numproduc + numconsum;
  vector& niveles = *vestprocesos;
  vector& marcas = *vultprocesos;
  for (std::int32_t l = 1; l <= n; ++l) {
    niveles[s].store(l);  // the own level before the mark
    marcas[l].store(s);
    for (std::int32_t k = 1; k <= n; ++k) {
      if (k == s) continue;
      while (!pasa(niveles, marcas, k, s, l)) {
      }
    }
  }
}

void salir(std::int32_t s) { (*vestprocesos)[s].store(0); }

void productor::preparar() { items = productores_consumidores::numerador(id * 1000); }

void productor::turno() {
  entrar(id);
  rt::al_salir dejar([this] { salir(id); });  // also when the turn fails
  rt::pausar(g.sacar());
  std::int32_t item = items.siguiente();
  productores_consumidores::linea("    Producido: ", item);
  c::insertar(cola, item);
}

void productor::ejecutar() {
  g.sembrar();
  for (;;) turno();
}

void consumidor::preparar() { numproceso = numproduc + id; }

void consumidor::turno() {
  entrar(numproceso);
  rt::al_salir dejar([this] { salir(numproceso); });  // also when the turn fails
  if (c::esvacia(cola)) return;
  std::int32_t item = 0;
  c::extraer(cola, item);
  rt::pausar(g.sacar());
  productores_consumidores::linea_de_consumidor(id, " : ", item);
}

void consumidor::ejecutar() {
  g.sembrar();
  for (;;) turno();
}

}  // namespace peterson2n
