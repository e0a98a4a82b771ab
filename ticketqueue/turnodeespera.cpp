#include "turnodeespera.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

#include "al_salir.h"
#include "productores_consumidores.h"

namespace turnodeespera {

c::cola* cola = nullptr;
ticket* pt = nullptr;
productor* pp = nullptr;
consumidor* pc = nullptr;
vector* turno = nullptr;
std::atomic<std::int32_t> numero{0};
std::atomic<std::int32_t> siguiente{0};
std::int32_t numproduc = 0;

namespace {

enum peticion : std::size_t { pide_cita };

// 32-bit two's-complement sum: the largest value plus 1 gives the smallest.
std::int32_t mas(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// What cita hands the server: the caller's own variables.
struct datos_cita {
  std::atomic<std::int32_t>* numeroturno;
  std::int32_t incremento;
  std::atomic<std::int32_t>* asignado;
};

// The worker's turn in slot s: draw, then wait for it. An index failure
// comes before the draw, so it loses no number.
void esperar_turno(std::int32_t s) {
  std::atomic<std::int32_t>& mio = (*turno)[s];
  pt->cita(numero, 1, mio);
  while (mio.load() != siguiente.load()) {
  }
}

void dejar_turno() { siguiente.store(mas(siguiente.load(), 1)); }

}  // namespace

void ticket::cita(std::atomic<std::int32_t>& numeroturno, std::int32_t incremento,
                  std::atomic<std::int32_t>& asignado) {
  datos_cita d{&numeroturno, incremento, &asignado};
  llamar(pide_cita, &d);
}

void ticket::ejecutar() {
  static constexpr std::array<bool, 1> abiertas{true};
  while (rt::llamada* ll = aceptar(abiertas)) {
    const datos_cita& d = *static_cast<const datos_cita*>(ll->datos);
    const std::int32_t v = d.numeroturno->load();
    d.asignado->store(v);
    d.numeroturno->store(mas(v, d.incremento));
    liberar(ll);
  }
}

void iniciaestado(std::int32_t numproductores, std::int32_t numconsumidores) {
  // A negative count creates no worker, so it takes no slot either: every
  // worker that runs then has its own slot.
  numproduc = std::max(numproductores, 0);
  const std::int64_t slots = std::int64_t{numproduc} + std::max(numconsumidores, 0);
  c::inicializar(cola);
  numero = 1;
  siguiente = 1;
  // Slots are numbered by 32-bit integers; more of them could not be reached.
  if (slots > std::numeric_limits<std::int32_t>::max()) throw std::bad_alloc();
  turno = new vector(static_cast<std::int32_t>(slots));
  for (std::int32_t k = 1; k <= turno->ultimo(); ++k) (*turno)[k] = 0;
  pt = rt::crear<ticket>("pt");
}

void iniciar(std::int32_t numproductores, std::int32_t numconsumidores) {
  iniciaestado(numproductores, numconsumidores);
  for (std::int32_t i = 1; i <= numproductores; ++i) pp = rt::crear<productor>("pp", i);
  for (std::int32_t j = 1; j <= numconsumidores; ++j) pc = rt::crear<consumidor>("pc", j);
}

void productor::preparar() {
  base = id * 1000;
  contador = 0;
  r.emplace(1, 2);
}

void productor::ciclo() {
  esperar_turno(id);
  rt::al_salir dejar(dejar_turno);  // also when the pass fails
  productores_consumidores::producir(*r, base, contador, cola);
}

void productor::sembrar() { r->sembrar(); }

void productor::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

void consumidor::preparar() {
  numproceso = numproduc + id;
  r.emplace(1, 2);
}

void consumidor::ciclo() {
  esperar_turno(numproceso);
  rt::al_salir dejar(dejar_turno);  // also when the pass fails
  productores_consumidores::consumir(*r, id, cola);
}

void consumidor::sembrar() { r->sembrar(); }

void consumidor::ejecutar() {
  sembrar();
  for (;;) ciclo();
}

}  // namespace turnodeespera
