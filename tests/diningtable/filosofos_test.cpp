#include "filosofos.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "consola.h"
#include "esperar.h"
#include "falsos.h"
#include "observador.h"
#include "reloj.h"
#include "tsemaforo.h"

namespace {

using namespace std::chrono_literals;
using filosofos::tenedores;

TEST(Imprimir, EscribeLaLineaEnCuatroPiezas) {
  struct caso {
    char accion;
    std::int32_t id;
    std::vector<std::string> piezas;
  };
  const caso casos[] = {
      {filosofos::come, 1, {"El Filosofo ", "1", " esta Comiendo", "\n"}},
      {filosofos::piensa, 5, {"El Filosofo ", "5", " esta Pensando", "\n"}},
      {filosofos::come, 12, {"El Filosofo ", "12", " esta Comiendo", "\n"}},
  };
  for (const caso& c : casos) {
    // A new console for each case, so that its record holds the pieces of one line only.
    apoyo::consola_falsa consola;
    rt::usar_consola uso(consola);
    filosofos::imprimir(c.accion, c.id);
    EXPECT_EQ(consola.piezas(), c.piezas) << c.accion << c.id;
  }
  EXPECT_EQ(filosofos::come, 'C');
  EXPECT_EQ(filosofos::piensa, 'P');
}

TEST(Imprimir, UnCodigoDesconocidoNoEscribeNada) {
  apoyo::consola_falsa consola;
  rt::usar_consola uso(consola);
  // The code has to be refused before the first piece goes out, or half a line would stay on the
  // console.
  EXPECT_THROW(filosofos::imprimir('X', 1), std::invalid_argument);
  EXPECT_TRUE(consola.piezas().empty());
}

TEST(Tenedores, LosCincoDeLaMesa) {
  // Entry id - 1 belongs to philosopher id. The last breaks the pattern {id, id + 1} because its
  // far fork wraps round to 1.
  const tenedores esperados[] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 5}};
  for (std::int32_t id = 1; id <= 4; ++id)
    EXPECT_EQ(filosofos::fildiestro::tenedores_de(id, 5), esperados[id - 1]) << id;
  EXPECT_EQ(filosofos::filzurdo::tenedores_de(5, 5), esperados[4]);
}

// What keeps the table free of deadlock at any size: each philosopher uses the
// two forks beside it and asks for the lower-numbered one first.
TEST(Tenedores, CadaUnoPideAntesElMenorDeLosDosQueTieneAlLado) {
  for (std::int32_t n = 2; n <= 7; ++n) {
    for (std::int32_t id = 1; id <= n; ++id) {
      tenedores t = id < n ? filosofos::fildiestro::tenedores_de(id, n)
                           : filosofos::filzurdo::tenedores_de(id, n);
      // Sets leave the order aside, so this checks only which forks are used. With n = 5, id % n +
      // 1 gives 5 for philosopher 4 and 1 for philosopher 5.
      EXPECT_EQ((std::set<std::int32_t>{t.primero, t.segundo}),
                (std::set<std::int32_t>{id, id % n + 1}))
          << "n=" << n << " id=" << id;
      EXPECT_LT(t.primero, t.segundo) << "n=" << n << " id=" << id;
    }
  }
}

TEST(VecSemaforos, LimitesDeUnoAlUltimoYEntradasNulas) {
  filosofos::vecsemaforos v(3);
  for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(v[i], nullptr) << i;
  for (std::int32_t i : {0, 4, -1, std::numeric_limits<std::int32_t>::min()})
    EXPECT_THROW(v[i], std::out_of_range) << i;
}

TEST(Iniciar, RehusaMenosDeDosFilosofosSinTocarNada) {
  // Read first rather than taken to be null, so the test holds whichever test ran before it in the
  // process.
  const std::int32_t numfilos = filosofos::numfilos;
  filosofos::vecsemaforos* const tenedor = filosofos::tenedor;
  auto* const pfz = filosofos::pfz;
  for (std::int32_t n : {1, 0, -1, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_THROW(filosofos::iniciar(n), std::invalid_argument) << n;
    EXPECT_EQ(filosofos::numfilos, numfilos);
    EXPECT_EQ(filosofos::tenedor, tenedor);
    EXPECT_EQ(filosofos::pfz, pfz);
  }
}

// Each kind draws both its eating and its thinking pauses from 1 to 2: over
// many passes each value comes up in each, and no other value does. One
// philosopher at a time, alone at a table of the test's own.
TEST(Filosofos, CadaPausaDeComerYDePensarEsDeUnoODosSegundos) {
  constexpr int n = 5, vueltas = 100;
  filosofos::numfilos = n;
  filosofos::tenedor = new filosofos::vecsemaforos(n);
  for (int i = 1; i <= n; ++i) (*filosofos::tenedor)[i] = tsemaforo::nuevo_semaforo(1, "tenedor");
  struct caso {
    const char* tipo;
    std::function<std::unique_ptr<filosofos::filosofo>()> hacer;
  };
  const caso casos[] = {
      {"fildiestro", [] { return std::make_unique<filosofos::fildiestro>(1); }},
      {"filzurdo", [] { return std::make_unique<filosofos::filzurdo>(5); }},
  };
  for (const caso& c : casos) {
    apoyo::reloj_falso reloj;
    apoyo::consola_falsa consola;
    rt::usar_reloj uso_reloj(reloj);
    rt::usar_consola uso_consola(consola);
    std::unique_ptr<filosofos::filosofo> f = c.hacer();
    f->preparar();
    f->sembrar();
    for (int k = 0; k < vueltas; ++k) f->ciclo();
    const std::vector<std::int32_t> pausas = reloj.pausas();
    ASSERT_EQ(pausas.size(), std::size_t{2 * vueltas}) << c.tipo;
    std::set<std::int32_t> comer, pensar;  // each pass: the eating pause, then the thinking one
    for (std::size_t i = 0; i < pausas.size(); ++i) (i % 2 == 0 ? comer : pensar).insert(pausas[i]);
    EXPECT_EQ(comer, (std::set<std::int32_t>{1, 2})) << c.tipo;
    EXPECT_EQ(pensar, (std::set<std::int32_t>{1, 2})) << c.tipo;
  }
}

// The real philosophers, each parked for good in its thinking pause after
// `vueltas` meals.
TEST(Iniciar, CincoFilosofosComenYPiensanConLosTenedoresDeLaMesa) {
  constexpr int n = 5;
  // A cycle takes two pauses, so parking at pause 2 * 20 = 40 stops each thread in a thinking
  // pause after its twentieth meal.
  constexpr std::int64_t vueltas = 20;
  // Parked threads stay inside the observer's clock, so it is never freed.
  auto* o = new prueba_filosofos::observador(n, 2 * vueltas);
  std::vector<std::string> acciones;
  {
    rt::usar_reloj uso_reloj(o->reloj);
    rt::usar_consola uso_consola(o->consola);
    filosofos::iniciar(n);
    EXPECT_EQ(filosofos::numfilos, n);
    ASSERT_NE(filosofos::tenedor, nullptr);
    EXPECT_NE(filosofos::pfd, nullptr);
    EXPECT_NE(filosofos::pfz, nullptr);
    std::set<tsemaforo::psemaforo> forks;
    for (std::int32_t i = 1; i <= n; ++i) forks.insert((*filosofos::tenedor)[i]);
    // The set drops repeated pointers: a size of 5 means no two forks are the same semaphore.
    EXPECT_EQ(forks.size(), std::size_t{n});
    EXPECT_EQ(forks.count(nullptr), 0u);
    EXPECT_THROW((*filosofos::tenedor)[n + 1], std::out_of_range);

    ASSERT_TRUE(o->esperar_aparcados(n, 30s)) << o->progreso();
  }
  ASSERT_TRUE(prueba_filosofos::acciones(o->consola.piezas(), n, acciones));
  // The last thinking line comes after the pause in which each one parked.
  for (int id = 1; id <= n; ++id)
    EXPECT_EQ(acciones[id], prueba_filosofos::alternas(2 * vueltas - 1)) << id;
  EXPECT_EQ(o->vecinos_a_la_vez.load(), 0) << o->progreso();
  // Round a table of five at most two can eat without being neighbours, so the counts for 3, 4 and
  // 5 stay at zero.
  for (int k = 3; k <= n; ++k) EXPECT_EQ(o->comiendo_al_empezar[k].load(), 0) << o->progreso();
  // Every meal but the first of each, whose number was not known yet, was watched.
  EXPECT_EQ(o->comidas_vigiladas.load(), n * (vueltas - 1));
  for (std::int32_t p : o->reloj.pausas()) EXPECT_TRUE(p == 1 || p == 2) << p;
  // 5 philosophers with 40 pauses each make 200, the pause in which each one parked included.
  EXPECT_EQ(o->reloj.pausas().size(), std::size_t{n * 2 * vueltas});
}

// A step that fails once inside the protocol, on whichever philosopher meets
// it first: that philosopher gives back what it holds and ends, and the four
// others go on eating and thinking. Five philosophers of the program's own
// types run on test threads over a fork table of the test's own.
struct fallo_unico {
  const char* nombre;
  const char* pieza;  // the console piece that fails; none: the eating pause fails
};
void PrintTo(const fallo_unico& f, std::ostream* os) { *os << f.nombre; }

class UnFalloDentroDelProtocolo : public testing::TestWithParam<fallo_unico> {};

TEST_P(UnFalloDentroDelProtocolo, QuienFallaLoDevuelveTodoYLosDemasSiguen) {
  constexpr int n = 5, vueltas = 20;
  // Threads blocked for good, should a semaphore stay held, keep using these.
  struct mesa {
    apoyo::reloj_falso reloj;
    apoyo::consola_falsa consola;
    std::atomic<bool> fallo_hecho{false};
    std::atomic<int> fallidos{0};
    std::array<std::atomic<int>, n + 1> vueltas_hechas{};
  };
  auto* m = new mesa;
  const fallo_unico f = GetParam();
  if (f.pieza) {
    m->consola.al_escribir = [m, pieza = std::string_view(f.pieza)](std::string_view p) {
      if (p == pieza && !m->fallo_hecho.exchange(true)) throw std::runtime_error("consola");
    };
  } else {
    m->reloj.al_pausar = [m](std::int32_t) {  // every philosopher's first pause is an eating one
      if (!m->fallo_hecho.exchange(true)) throw std::runtime_error("pausa");
    };
  }
  filosofos::numfilos = n;
  filosofos::tenedor = new filosofos::vecsemaforos(n);
  for (int i = 1; i <= n; ++i) (*filosofos::tenedor)[i] = tsemaforo::nuevo_semaforo(1, "tenedor");

  rt::usar_reloj uso_reloj(m->reloj);
  rt::usar_consola uso_consola(m->consola);
  std::vector<std::function<void()>> cuerpos;
  for (std::int32_t id = 1; id <= n; ++id)
    cuerpos.push_back([m, id] {
      std::unique_ptr<filosofos::filosofo> fi;
      if (id < n) fi = std::make_unique<filosofos::fildiestro>(id);
      else fi = std::make_unique<filosofos::filzurdo>(id);
      fi->preparar();
      fi->sembrar();
      try {
        for (int k = 0; k < vueltas; ++k) {
          fi->ciclo();
          ++m->vueltas_hechas[static_cast<std::size_t>(id)];
        }
      } catch (const std::runtime_error&) {
        ++m->fallidos;
      }
    });
  ASSERT_TRUE(apoyo::en_hilos(std::move(cuerpos)))
      << "philosophers still blocked: a failed step kept a fork or the print permission";
  EXPECT_EQ(m->fallidos.load(), 1);
  int completos = 0;
  for (std::int32_t id = 1; id <= n; ++id) completos += m->vueltas_hechas[static_cast<std::size_t>(id)] == vueltas;
  EXPECT_EQ(completos, n - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Filosofos, UnFalloDentroDelProtocolo,
    testing::Values(fallo_unico{"LineaDeComerConTenedoresYPermiso", " esta Comiendo"},
                    fallo_unico{"LineaDePensarConElPermiso", " esta Pensando"},
                    fallo_unico{"PausaDeComerConLosTenedores", nullptr}),
    [](const testing::TestParamInfo<fallo_unico>& i) { return std::string(i.param.nombre); });

}  // namespace
