// The one-slot protocol, driven cycle by cycle from the test's own threads
// with pauses that return at once; what the module itself builds (its
// semaphores, the workers that iniciar starts); and iniciar over the
// program's own objects.
#include "consuproducsemaforo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "falsos.h"
#include "traza.h"

namespace {

namespace cps = consuproducsemaforo;

// A slot and its two semaphores of the test's own, as the program starts them.
// Made with new and never freed where blocked threads outlive the test.
struct hueco {
  tsemaforo::psemaforo huecovacio = tsemaforo::nuevo_semaforo(1, "huecovacio");
  tsemaforo::psemaforo huecolleno = tsemaforo::nuevo_semaforo(0, "huecolleno");
  std::int32_t buffer = 0;
  cps::estado e{*huecovacio, *huecolleno, buffer};
};

class Hueco : public traza::con_traza {};

TEST_F(Hueco, UnCicloDeCadaUnoEscribeSusLineasPiezaAPieza) {
  hueco h;
  un_ciclo_de_cada_uno<cps::productor, cps::consumidor>(h.e);
  EXPECT_EQ(h.buffer, 3001) << "the slot keeps its value";
}

TEST_F(Hueco, VariosProductoresYConsumidoresAlternanGuardarYExtraer) {
  constexpr int P = 3, C = 3, K = 120;  // K items per producer; each consumer takes K
  hueco h;
  std::vector<std::thread> hilos;
  for (int i = 1; i <= P; ++i)
    hilos.emplace_back([&, i] {
      cps::productor p(i);
      p.preparar();
      for (int k = 0; k < K; ++k) p.ciclo(h.e);
    });
  for (int j = 1; j <= C; ++j)
    hilos.emplace_back([&, j] {
      cps::consumidor c(j);
      c.preparar();
      for (int k = 0; k < K; ++k) c.ciclo(h.e);
    });
  for (auto& t : hilos) t.join();

  const auto lineas = consola.lineas();
  EXPECT_EQ(consola.piezas_sueltas(), 0u);
  const auto protegidas = traza::protegidas(lineas);
  ASSERT_EQ(protegidas.size(), 2u * P * K);
  std::set<std::int32_t> guardados;
  for (std::size_t i = 0; i < protegidas.size(); i += 2) {
    ASSERT_TRUE(protegidas[i].es(traza::guardado)) << "line " << i << " should be a store";
    ASSERT_TRUE(protegidas[i + 1].es(traza::extraido)) << "line " << i + 1 << " should be an extract";
    EXPECT_EQ(protegidas[i + 1].numero(1), protegidas[i].numero(1)) << "extract " << i + 1;
    EXPECT_TRUE(guardados.insert(protegidas[i].numero(1)).second) << "stored twice";
  }
  const auto t = traza::trabajadores(lineas);
  ASSERT_EQ(t.productores.size(), std::size_t{P});
  for (auto& [base, k] : t.productores) {
    EXPECT_EQ(k.primeras, std::size_t{K}) << base;
    EXPECT_EQ(k.segundas, std::size_t{K}) << base;
  }
  ASSERT_EQ(t.consumidores.size(), std::size_t{C});
  for (auto& [id, k] : t.consumidores) {
    EXPECT_EQ(k.primeras, std::size_t{K}) << id;
    EXPECT_EQ(k.segundas, std::size_t{K}) << id;
  }
}

TEST_F(Hueco, CadaTrabajadorPausaUnoODosSegundos) {
  hueco h;
  pausas_de_cada_uno<cps::productor, cps::consumidor>(h.e, 200);
}

// A store or extract line that fails once: see the test support.
class UnaLineaQueFalla : public Hueco, public testing::WithParamInterface<std::string_view> {};

TEST_P(UnaLineaQueFalla, QuienFallaTerminaSuPasoYLosDemasSiguen) {
  un_fallo_dentro_del_protocolo<cps::productor, cps::consumidor>((new hueco)->e, GetParam(), 6);
}

INSTANTIATE_TEST_SUITE_P(Hueco, UnaLineaQueFalla, testing::Values(traza::guardado, traza::extraido),
                         [](const testing::TestParamInfo<std::string_view>& i) {
                           return i.param == traza::guardado ? "AlGuardar" : "AlExtraer";
                         });

// Producers and no consumer: the slot is filled once, then every producer
// blocks after one more production line.
class SoloProductores : public Hueco, public testing::WithParamInterface<int> {};

TEST_P(SoloProductores, LlenanElHuecoUnaVezYSeQuedanEsperando) {
  const int P = GetParam();
  auto* h = new hueco;  // the producers stay blocked on it for good
  for (int i = 1; i <= P; ++i)
    std::thread([h, i] {
      auto* p = new cps::productor(i);
      p->preparar();
      for (;;) p->ciclo(h->e);
    }).detach();

  ASSERT_TRUE(consola.esperar(traza::producido, std::size_t(P) + 1));
  ASSERT_TRUE(apoyo::hasta([&] { return apoyo::esperando_wait(*h->huecovacio) == std::size_t(P); }));

  const auto lineas = consola.lineas();
  EXPECT_EQ(consola.piezas_sueltas(), 0u);
  EXPECT_EQ(traza::de(lineas, traza::producido).size(), std::size_t(P) + 1);
  EXPECT_EQ(traza::de(lineas, traza::guardado).size(), 1u);
  EXPECT_EQ(lineas.size(), std::size_t(P) + 2);
  std::size_t con_guardado = 0;
  for (auto& [base, k] : traza::trabajadores(lineas).productores) {
    EXPECT_EQ(k.primeras, k.segundas + 1) << base;
    con_guardado += k.segundas;
  }
  EXPECT_EQ(con_guardado, 1u);
}

INSTANTIATE_TEST_SUITE_P(Productores, SoloProductores, testing::Values(1, 3));

// From here on the tests use the program's own objects, and those that run
// iniciar leave its workers held on them: each test needs a process of its
// own, as CTest gives it.

// The program-wide semaphores, as module initialisation has started them.
class SemaforoDelPrograma : public testing::TestWithParam<traza::semaforo_del_programa> {};

TEST_P(SemaforoDelPrograma, EmpiezaConSuCuentaYSuNombre) { traza::comprobar(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Hueco, SemaforoDelPrograma,
    testing::Values(traza::semaforo_del_programa{"huecovacio", &cps::huecovacio, 1},
                    traza::semaforo_del_programa{"huecolleno", &cps::huecolleno, 0}),
    traza::por_nombre);

// The workers that iniciar starts, held at their seeding so that none of
// them touches the slot: which, in what order, and the last of each kind
// kept in pp and pc.
class OrdenDeIniciar : public testing::TestWithParam<traza::caso_de_iniciar> {};

TEST_P(OrdenDeIniciar, ProductoresYDespuesConsumidoresEnOrdenCreciente) {
  const traza::caso_de_iniciar& k = GetParam();
  const auto r = traza::iniciar_retenidos<cps::productor, cps::consumidor>(cps::iniciar, k.p, k.c);
  EXPECT_EQ(r.orden, k.orden);
  EXPECT_EQ(static_cast<rt::tarea*>(cps::pp), r.ultimo_productor);
  EXPECT_EQ(static_cast<rt::tarea*>(cps::pc), r.ultimo_consumidor);
}

INSTANTIATE_TEST_SUITE_P(Hueco, OrdenDeIniciar, testing::ValuesIn(traza::casos_de_iniciar),
                         traza::por_caso);

// iniciar over the program-wide slot and semaphores; each worker's pauses are
// open K times, then hold it for good.
TEST(Iniciar, CreaLosTrabajadoresNumeradosQueRepitenSuCiclo) {
  constexpr int P = 2, C = 3, K = 4;  // C*(K+1) >= P*K: every item is taken
  const auto lineas = traza::correr_iniciar(cps::iniciar, cps::huecolleno, P, C, K).lineas;
  const auto protegidas = traza::protegidas(lineas);
  ASSERT_EQ(protegidas.size(), 2u * P * K);
  for (std::size_t i = 0; i < protegidas.size(); i += 2) {
    EXPECT_TRUE(protegidas[i].es(traza::guardado)) << i;
    EXPECT_EQ(protegidas[i + 1].piezas, (std::vector<std::string>{"    Extraido:  ",
                                                                  protegidas[i].piezas.at(1)}))
        << i + 1;
  }
}

}  // namespace
