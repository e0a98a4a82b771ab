// iniciar as the program calls it: the workers it creates, in their order,
// over the state it has made, each as its set-up leaves it. Every worker is
// held for good at its seeding, the first step of its run, so none reaches
// the lock; the test then drives the objects iniciar made from its own
// thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "aparcamiento.h"
#include "detalle/vida.h"
#include "falsos.h"
#include "peterson2n.h"
#include "peterson2n_prueba.h"

namespace {

using namespace prueba;
using namespace std::chrono_literals;

// What a worker found at its seeding.
struct vista {
  p::c::cola* cola;
  p::vector* niveles;
  p::vector* marcas;
  bool a_cero;  // every element of both
};

// What the calling worker finds now.
vista lo_que_ve() {
  vista v{p::cola, p::vestprocesos, p::vultprocesos, true};
  for (p::vector* w : {v.niveles, v.marcas})
    for (std::int32_t i = 1; w && i <= w->ultimo(); ++i) v.a_cero = v.a_cero && (*w)[i].load() == 0;
  return v;
}

// iniciar(p, c) with every worker held at its seeding; the tasks it started,
// in the order of their starts.
class Iniciar : public ::testing::Test {
 protected:
  std::vector<rt::tarea*> iniciar(std::int32_t productores, std::int32_t consumidores) {
    const std::vector<rt::tarea*> antes = rt::detalle::tareas_arrancadas();
    // Each worker notes what it finds at its seeding, then is held for good.
    reloj->al_leer = [r = retenidos] { r->aparcar(lo_que_ve()); };
    p::iniciar(productores, consumidores);
    std::vector<rt::tarea*> nuevas;
    for (rt::tarea* t : rt::detalle::tareas_arrancadas())
      if (std::find(antes.begin(), antes.end(), t) == antes.end()) nuevas.push_back(t);
    return nuevas;
  }

  apoyo::reloj_falso* reloj = new apoyo::reloj_falso;
  // Made with new and never freed: the held workers stay inside them.
  apoyo::aparcamiento<vista>* retenidos = new apoyo::aparcamiento<vista>;
  apoyo::consola_falsa consola;

 private:
  rt::usar_reloj uso_reloj_{*reloj};
  rt::usar_consola uso_consola_{consola};
};

class Creacion : public Iniciar, public ::testing::WithParamInterface<cuentas> {};

// Producers 1 to P, then consumers 1 to C, each started once the queue and
// both zeroed vectors of P + C elements exist; pp and pc are the last made.
TEST_P(Creacion, ProductoresUnoAPYLuegoConsumidoresUnoACSobreElEstadoYaHecho) {
  const cuentas k = GetParam();
  const std::vector<rt::tarea*> tareas = iniciar(k.p, k.c);
  const std::size_t total = static_cast<std::size_t>(k.productores + k.consumidores);

  ASSERT_EQ(tareas.size(), total);
  for (std::size_t i = 0; i < total; ++i) {
    SCOPED_TRACE("start " + std::to_string(i + 1));
    const bool es_productor = i < static_cast<std::size_t>(k.productores);
    const std::int32_t id =
        static_cast<std::int32_t>(es_productor ? i + 1 : i + 1 - static_cast<std::size_t>(k.productores));
    if (es_productor) {
      auto* pr = dynamic_cast<p::productor*>(tareas[i]);
      ASSERT_NE(pr, nullptr) << "a consumer before the last producer";
      EXPECT_EQ(pr->id, id);
      EXPECT_EQ(pr->nombre(), "pp");
    } else {
      auto* co = dynamic_cast<p::consumidor*>(tareas[i]);
      ASSERT_NE(co, nullptr) << "a producer after the first consumer";
      EXPECT_EQ(co->id, id);
      EXPECT_EQ(co->nombre(), "pc");
    }
  }
  if (k.productores > 0) {
    EXPECT_EQ(p::pp, tareas[static_cast<std::size_t>(k.productores) - 1]);
  }
  if (k.consumidores > 0) {
    EXPECT_EQ(p::pc, tareas.back());
  }

  ASSERT_TRUE(retenidos->esperar(total));
  ASSERT_NE(p::cola, nullptr);
  EXPECT_TRUE(p::c::esvacia(p::cola));
  ASSERT_NE(p::vestprocesos, nullptr);
  ASSERT_NE(p::vultprocesos, nullptr);
  EXPECT_EQ(p::vestprocesos->ultimo(), k.productores + k.consumidores);
  EXPECT_EQ(p::vultprocesos->ultimo(), k.productores + k.consumidores);
  for (const vista& v : retenidos->notas()) {
    EXPECT_EQ(v.cola, p::cola);
    EXPECT_EQ(v.niveles, p::vestprocesos);
    EXPECT_EQ(v.marcas, p::vultprocesos);
    EXPECT_TRUE(v.a_cero);
  }
}

// A negative count is no worker of that kind.
INSTANTIATE_TEST_SUITE_P(Cuentas, Creacion,
                         ::testing::Values(cuentas{2, 3, 2, 3}, cuentas{1, 1, 1, 1}, cuentas{3, 0, 3, 0},
                                           cuentas{0, 2, 0, 2}, cuentas{-2, 2, 0, 2},
                                           cuentas{2, -1, 2, 0}));

// The objects iniciar made, driven from this thread: each kind pauses 1 or
// 2 s, both drawn and nothing else, and each enters with its own slot, the
// consumer's P + id.
TEST_F(Iniciar, CadaTipoPausaUnoODosSegundosConSuHueco) {
  const std::vector<rt::tarea*> tareas = iniciar(1, 1);
  ASSERT_EQ(tareas.size(), 2u);
  ASSERT_TRUE(retenidos->esperar(2));
  auto* pr = dynamic_cast<p::productor*>(tareas[0]);
  auto* co = dynamic_cast<p::consumidor*>(tareas[1]);
  ASSERT_NE(pr, nullptr);
  ASSERT_NE(co, nullptr);

  constexpr int pasadas = 200;
  std::vector<std::int32_t> niveles[2];  // slot 1's and slot 2's at each pause; this thread's alone
  reloj->al_pausar = [&](std::int32_t) {
    niveles[0].push_back(nivel(1));
    niveles[1].push_back(nivel(2));
  };
  for (int i = 0; i < pasadas; ++i) pr->ciclo();
  for (int i = 0; i < pasadas; ++i) co->ciclo();
  reloj->al_pausar = nullptr;

  const std::vector<std::int32_t> pausas = reloj->pausas();
  ASSERT_EQ(pausas.size(), 2u * pasadas);
  const std::set<std::int32_t> del_productor(pausas.begin(), pausas.begin() + pasadas);
  const std::set<std::int32_t> del_consumidor(pausas.begin() + pasadas, pausas.end());
  EXPECT_EQ(del_productor, (std::set<std::int32_t>{1, 2}));
  EXPECT_EQ(del_consumidor, (std::set<std::int32_t>{1, 2}));
  for (std::size_t i = 0; i < pausas.size(); ++i) {
    const bool del_consumidor_i = i >= static_cast<std::size_t>(pasadas);
    ASSERT_EQ(niveles[del_consumidor_i ? 1 : 0][i], 2) << "pause " << i << ": its own slot inside";
    ASSERT_EQ(niveles[del_consumidor_i ? 0 : 1][i], 0) << "pause " << i << ": the other slot out";
  }
  EXPECT_TRUE(p::c::esvacia(p::cola));
}

}  // namespace
