#include "turnodeespera.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "al_salir.h"
#include "consola.h"
#include "reloj.h"
#include "tarea.h"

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

void pedir_turno(std::atomic<std::int32_t>& mio) { pt->cita(numero, 1, mio); }

void esperar_turno(const std::atomic<std::int32_t>& mio) {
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
    std::int32_t v = d.numeroturno->load();
    d.asignado->store(v);
    d.numeroturno->store(mas(v, d.incremento));
    liberar(ll);
  }
}

vector::vector(std::int32_t ultimo)
    : ultimo_(std::max(ultimo, 0)),
      e_(new std::atomic<std::int32_t>[static_cast<std::size_t>(ultimo_)]) {}

std::atomic<std::int32_t>& vector::operator[](std::int32_t i) {
  if (i < 1 || i > ultimo_) throw std::out_of_range("indice fuera del vector de turnos");
  return e_[static_cast<std::size_t>(i - 1)];
}

void disponer(std::int32_t numproductores, std::int32_t numconsumidores) {
  // A negative count creates no worker, so it takes no slot either: every
  // worker that runs then has its own slot.
  numproductores = std::max(numproductores, 0);
  numconsumidores = std::max(numconsumidores, 0);
  std::int64_t slots = std::int64_t{numproductores} + numconsumidores;
  numproduc = numproductores;
  c::inicializar(cola);
  numero = 1;
  siguiente = 1;
  // Slots are numbered by 32-bit integers; more of them could not be reached.
  if (slots > std::numeric_limits<std::int32_t>::max()) throw std::bad_alloc();
  turno = new vector(static_cast<std::int32_t>(slots));
  for (std::int64_t k = 1; k <= turno->ultimo(); ++k) (*turno)[static_cast<std::int32_t>(k)] = 0;
  pt = rt::crear<ticket>("pt");
}

void iniciar(std::int32_t numproductores, std::int32_t numconsumidores) {
  disponer(numproductores, numconsumidores);
  // 64-bit counters, here and in disponer: a count at the 32-bit maximum
  // must not overflow the loop.
  for (std::int64_t i = 1; i <= numproductores; ++i)
    pp = rt::crear<productor>("pp", static_cast<std::int32_t>(i));
  for (std::int64_t j = 1; j <= numconsumidores; ++j)
    pc = rt::crear<consumidor>("pc", static_cast<std::int32_t>(j));
}

void productor::preparar() {
  contador_.emplace(id_ * 1000);
  r_.emplace(1, 2);
}

void productor::ejecutar() {
  r_->sembrar();
  for (;;) vuelta();
}

void productor::vuelta() {
  std::atomic<std::int32_t>& mio = (*turno)[id_];  // an index failure loses no number
  pedir_turno(mio);
  esperar_turno(mio);
  rt::al_salir dejar(dejar_turno);  // also when the turn fails
  rt::pausar(r_->sacar());
  std::int32_t item = contador_->siguiente();
  productores_consumidores::linea("    Producido: ", item);
  c::insertar(cola, item);
}

void consumidor::preparar() {
  numproceso_ = numproduc + id_;
  r_.emplace(1, 2);
}

void consumidor::ejecutar() {
  r_->sembrar();
  for (;;) vuelta();
}

void consumidor::vuelta() {
  std::atomic<std::int32_t>& mio = (*turno)[numproceso_];
  pedir_turno(mio);
  esperar_turno(mio);
  rt::al_salir dejar(dejar_turno);  // also when the turn fails
  if (!c::esvacia(cola)) {
    std::int32_t item = 0;
    c::extraer(cola, item);
    rt::pausar(r_->sacar());
    productores_consumidores::linea_de_consumidor(id_, " : ", item);
  }
}

}  // namespace turnodeespera
