// The queue protocol, driven cycle by cycle from the test's own threads with
// pauses that return at once, also with fewer free places than the program's
// 1000000; what the module itself builds (its semaphores, the queue and the
// workers that iniciar starts); and iniciar over the program's own objects.
#include "consuproducsemaforo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "falsos.h"
#include "traza.h"

namespace {

namespace cps = consuproducsemaforo;
using cps::c;

// A queue and its three semaphores of the test's own, with `huecos` free
// places. Made with new and never freed where blocked threads outlive the test.
struct almacen {
  explicit almacen(std::int32_t huecos)
      : huecovacio(tsemaforo::nuevo_semaforo(huecos, "huecovacio")) {
    c::inicializar(cola);
  }
  tsemaforo::psemaforo huecovacio;
  tsemaforo::psemaforo huecolleno = tsemaforo::nuevo_semaforo(0, "huecolleno");
  tsemaforo::psemaforo mutexbuff = tsemaforo::nuevo_semaforo(1, "mutexbuff");
  c::cola* cola = nullptr;
  cps::estado e{*huecovacio, *huecolleno, *mutexbuff, cola};
};

class Cola : public traza::con_traza {};

std::vector<std::int32_t> numeros(const std::vector<traza::linea>& v) {
  std::vector<std::int32_t> r;
  for (const traza::linea& l : v) r.push_back(l.numero(1));
  return r;
}

TEST_F(Cola, UnCicloDeCadaUnoEscribeSusLineasPiezaAPieza) {
  almacen a(1000000);
  un_ciclo_de_cada_uno<cps::productor, cps::consumidor>(a.e);
  EXPECT_TRUE(c::esvacia(a.cola));
}

TEST_F(Cola, CadaTrabajadorPausaUnoODosSegundos) {
  almacen a(1000000);
  pausas_de_cada_uno<cps::productor, cps::consumidor>(a.e, 200);
}

// The consumer's emptiness test: should it ever find the queue empty, it
// extracts nothing, reports the item it had, and gives both semaphores back.
TEST_F(Cola, UnConsumidorQueHallaLaColaVaciaNoExtraeNada) {
  almacen a(1);  // should the pass keep a semaphore, the test hangs on it
  cps::productor p(1);
  cps::consumidor co(1);
  p.preparar();
  co.preparar();
  p.ciclo(a.e);
  co.ciclo(a.e);         // takes 1001
  a.huecolleno->send();  // an item announced that the queue does not hold

  co.ciclo(a.e);

  const auto lineas = consola.lineas();
  ASSERT_EQ(lineas.size(), 5u);
  EXPECT_EQ(lineas.back().piezas, (std::vector<std::string>{"Consumidor ", "1", ":  ", "1001"}));
  EXPECT_TRUE(c::esvacia(a.cola));
  a.mutexbuff->wait();
  a.huecovacio->wait();  // the place freed by each pass
  a.huecovacio->wait();
}

// Several producers and consumers, each running a fixed number of cycles,
// with the program's free places and with so few that producers wait for them.
class VariosTrabajadores : public Cola, public testing::WithParamInterface<std::int32_t> {};

TEST_P(VariosTrabajadores, ExtraenEnElOrdenEnQueSeGuardoSinPasarDelTope) {
  const std::int32_t huecos = GetParam();
  constexpr int P = 3, C = 3, K = 100;  // K items per producer; each consumer takes K
  almacen a(huecos);
  std::vector<std::thread> hilos;
  for (int i = 1; i <= P; ++i)
    hilos.emplace_back([&, i] {
      cps::productor p(i);
      p.preparar();
      for (int k = 0; k < K; ++k) p.ciclo(a.e);
    });
  for (int j = 1; j <= C; ++j)
    hilos.emplace_back([&, j] {
      cps::consumidor co(j);
      co.preparar();
      for (int k = 0; k < K; ++k) co.ciclo(a.e);
    });
  for (auto& t : hilos) t.join();

  const auto lineas = consola.lineas();
  EXPECT_EQ(consola.piezas_sueltas(), 0u);
  const auto protegidas = traza::protegidas(lineas);
  ASSERT_EQ(protegidas.size(), 2u * P * K);
  std::int32_t en_cola = 0;  // items in the queue, as the store and extract lines tell
  for (const traza::linea& l : protegidas) {
    en_cola += l.es(traza::guardado) ? 1 : -1;
    ASSERT_GE(en_cola, 0) << "extracted before stored, piece " << l.primera;
    ASSERT_LE(en_cola, huecos) << "more items than places, piece " << l.primera;
  }
  EXPECT_EQ(numeros(traza::de(protegidas, traza::extraido)),
            numeros(traza::de(protegidas, traza::guardado)));
  const auto t = traza::trabajadores(lineas);
  ASSERT_EQ(t.productores.size(), std::size_t{P});
  for (auto& [base, k] : t.productores) {
    EXPECT_EQ(k.primeras, std::size_t{K}) << base;
    EXPECT_EQ(k.segundas, std::size_t{K}) << base;
  }
  ASSERT_EQ(t.consumidores.size(), std::size_t{C});
  for (auto& [id, k] : t.consumidores) {
    EXPECT_EQ(k.primeras, std::size_t{K}) << "one extraction per cycle, consumer " << id;
    EXPECT_EQ(k.segundas, std::size_t{K}) << id;
  }
  EXPECT_TRUE(c::esvacia(a.cola));
}

INSTANTIATE_TEST_SUITE_P(Huecos, VariosTrabajadores, testing::Values(1000000, 2),
                         [](const auto& i) { return "huecos" + std::to_string(i.param); });

// A store or extract line that fails once, with one free place: see the
// test support.
class UnaLineaQueFalla : public Cola, public testing::WithParamInterface<std::string_view> {};

TEST_P(UnaLineaQueFalla, QuienFallaTerminaSuPasoYLosDemasSiguen) {
  un_fallo_dentro_del_protocolo<cps::productor, cps::consumidor>((new almacen(1))->e, GetParam(), 6);
}

INSTANTIATE_TEST_SUITE_P(Cola, UnaLineaQueFalla, testing::Values(traza::guardado, traza::extraido),
                         [](const testing::TestParamInfo<std::string_view>& i) {
                           return i.param == traza::guardado ? "AlGuardar" : "AlExtraer";
                         });

// A store that fails before the item is in the queue (here the queue
// reference is null) announces nothing: it gives back mutexbuff and its
// place, so with one free place the others still pass every item, and no
// consumer is sent after an item that is not there.
TEST_F(Cola, UnAlmacenajeQueFallaDevuelveSuHuecoYNoAnunciaNada) {
  constexpr int K = 5;
  auto* a = new almacen(1);  // should the pass keep a semaphore, workers stay blocked on it
  c::cola* const propia = a->cola;
  a->cola = nullptr;
  auto* p1 = new cps::productor(1);
  p1->preparar();
  EXPECT_THROW(p1->ciclo(a->e), cola_dinamica::referencia_nula);
  a->cola = propia;

  auto* p2 = new cps::productor(2);
  auto* co = new cps::consumidor(1);
  p2->preparar();
  co->preparar();
  ASSERT_TRUE(apoyo::en_hilos({[p2, a] {
                                 for (int k = 0; k < K; ++k) p2->ciclo(a->e);
                               },
                               [co, a] {
                                 for (int k = 0; k < K; ++k) co->ciclo(a->e);
                               }}))
      << "workers blocked: the failed store kept mutexbuff or its place";
  const auto lineas = consola.lineas();
  EXPECT_EQ(numeros(traza::de(lineas, traza::extraido)), (std::vector<std::int32_t>{2001, 2002, 2003, 2004, 2005}));
  EXPECT_EQ(numeros(traza::de(lineas, traza::guardado)), (std::vector<std::int32_t>{2001, 2002, 2003, 2004, 2005}));
  EXPECT_EQ(traza::de(lineas, traza::consumidor).size(), std::size_t{K});
  EXPECT_TRUE(c::esvacia(a->cola));
}

// Producers and no consumer: exactly as many items are stored as there were
// free places, and then every producer blocks after one more production line.
TEST_F(Cola, SoloProductoresGuardanTantosComoHuecosYSeQuedanEsperando) {
  constexpr int P = 3;
  constexpr std::int32_t huecos = 60;
  auto* a = new almacen(huecos);  // the producers stay blocked on it for good
  for (int i = 1; i <= P; ++i)
    std::thread([a, i] {
      auto* p = new cps::productor(i);
      p->preparar();
      for (;;) p->ciclo(a->e);
    }).detach();

  ASSERT_TRUE(consola.esperar(traza::producido, std::size_t{huecos + P}));
  ASSERT_TRUE(apoyo::hasta([&] { return apoyo::esperando_wait(*a->huecovacio) == std::size_t{P}; }));

  const auto lineas = consola.lineas();
  EXPECT_EQ(consola.piezas_sueltas(), 0u);
  EXPECT_EQ(traza::de(lineas, traza::producido).size(), std::size_t{huecos + P});
  const auto guardados = traza::de(lineas, traza::guardado);
  EXPECT_EQ(guardados.size(), std::size_t{huecos});
  for (auto& [base, k] : traza::trabajadores(lineas).productores)
    EXPECT_EQ(k.primeras, k.segundas + 1) << base;
  // The queue holds what was stored, oldest first.
  a->mutexbuff->wait();
  std::vector<std::int32_t> en_la_cola;
  while (!c::esvacia(a->cola)) {
    std::int32_t x;
    c::extraer(a->cola, x);
    en_la_cola.push_back(x);
  }
  a->mutexbuff->send();
  EXPECT_EQ(en_la_cola, numeros(guardados));
}

// From here on the tests use the program's own objects, and those that run
// iniciar leave its workers held on them: each test needs a process of its
// own, as CTest gives it.

// The program-wide semaphores, as module initialisation has started them.
// A million waits would take seconds, so huecovacio's count is only read.
class SemaforoDelPrograma : public testing::TestWithParam<traza::semaforo_del_programa> {};

TEST_P(SemaforoDelPrograma, EmpiezaConSuCuentaYSuNombre) { traza::comprobar(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cola, SemaforoDelPrograma,
    testing::Values(traza::semaforo_del_programa{"huecovacio", &cps::huecovacio, 1000000, false},
                    traza::semaforo_del_programa{"huecolleno", &cps::huecolleno, 0},
                    traza::semaforo_del_programa{"mutexbuff", &cps::mutexbuff, 1}),
    traza::por_nombre);

// The workers that iniciar starts, held at their seeding so that none of
// them touches the queue: which, in what order, and the last of each kind
// kept in pp and pc. Each of them, at its seeding, already finds cola
// referring to an empty queue, the one that cola still refers to at the end.
class OrdenDeIniciar : public testing::TestWithParam<traza::caso_de_iniciar> {};

TEST_P(OrdenDeIniciar, LaColaYDespuesProductoresYConsumidoresEnOrdenCreciente) {
  const traza::caso_de_iniciar& k = GetParam();
  struct vistas {
    std::mutex mu;
    std::vector<c::cola*> colas;  // guarded by mu
    std::vector<bool> vacias;     // guarded by mu
  };
  auto* v = new vistas;  // the held workers keep their hook
  const auto r =
      traza::iniciar_retenidos<cps::productor, cps::consumidor>(cps::iniciar, k.p, k.c, [v] {
        c::cola* const q = cps::cola;  // no worker uses the queue: all of them are held here
        const bool vacia = q != nullptr && c::esvacia(q);
        std::lock_guard l(v->mu);
        v->colas.push_back(q);
        v->vacias.push_back(vacia);
      });
  EXPECT_EQ(r.orden, k.orden);
  EXPECT_EQ(static_cast<rt::tarea*>(cps::pp), r.ultimo_productor);
  EXPECT_EQ(static_cast<rt::tarea*>(cps::pc), r.ultimo_consumidor);
  ASSERT_NE(cps::cola, nullptr);
  EXPECT_TRUE(c::esvacia(cps::cola));
  std::lock_guard l(v->mu);
  EXPECT_EQ(v->colas, std::vector<c::cola*>(r.tareas.size(), cps::cola))
      << "a worker started before the queue";
  EXPECT_EQ(v->vacias, std::vector<bool>(r.tareas.size(), true));
}

INSTANTIATE_TEST_SUITE_P(Cola, OrdenDeIniciar, testing::ValuesIn(traza::casos_de_iniciar),
                         traza::por_caso);

// iniciar over the program-wide queue and semaphores; each worker's pauses
// are open K times, then hold it for good.
TEST(Iniciar, CreaLaColaYLosTrabajadoresNumeradosQueRepitenSuCiclo) {
  constexpr int P = 2, C = 3, K = 4;  // C*(K+1) >= P*K: every item is taken
  const auto lineas = traza::correr_iniciar(cps::iniciar, cps::huecolleno, P, C, K).lineas;
  const auto protegidas = traza::protegidas(lineas);
  ASSERT_EQ(protegidas.size(), 2u * P * K);
  EXPECT_EQ(numeros(traza::de(protegidas, traza::extraido)),
            numeros(traza::de(protegidas, traza::guardado)));
  cps::mutexbuff.wait();
  EXPECT_TRUE(cps::cola != nullptr && c::esvacia(cps::cola));
  cps::mutexbuff.send();
}

}  // namespace
