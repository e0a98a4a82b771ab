#include "tarea.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "detalle/vida.h"
#include "errores.h"

namespace {

using namespace std::chrono_literals;

// A gate that a test opens once; waiting on it has a time limit so that a
// broken runtime fails the test instead of hanging it.
class puerta {
 public:
  void abrir() {
    std::lock_guard l(mu_);
    abierta_ = true;
    cv_.notify_all();
  }
  bool esperar() {
    std::unique_lock l(mu_);
    return cv_.wait_for(l, 20s, [this] { return abierta_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool abierta_ = false;
};

class observada : public rt::tarea {
 public:
  puerta seguir, acabada;
  std::atomic<bool> preparada{false}, en_marcha{false};
  int valor = 0;  // written in the set-up, read by the starter afterwards
  std::string nombre_del_hilo;
  bool fallar = false;

 private:
  void preparar() override {
    std::this_thread::sleep_for(20ms);  // a slow set-up, which the starter must still wait for
    valor = 42;
    char n[16] = {};
    pthread_getname_np(pthread_self(), n, sizeof n);
    nombre_del_hilo = n;
    preparada = true;
  }
  void ejecutar() override {
    en_marcha = true;
    seguir.esperar();
    if (fallar) {
      acabada.abrir();
      throw std::runtime_error("fallo en la tarea");
    }
    acabada.abrir();
  }
};

TEST(Tarea, ElQueArrancaSigueTrasLaPreparacionYAntesDeLaEjecucion) {
  auto* t = rt::crear<observada>("pp");
  EXPECT_TRUE(t->preparada);
  EXPECT_EQ(t->valor, 42);
  // Its run is held at a gate that only this thread opens, so the starter
  // cannot have waited for the run.
  t->seguir.abrir();
  EXPECT_TRUE(t->acabada.esperar());
  EXPECT_TRUE(t->en_marcha);
}

TEST(Tarea, ElNombreDelHiloEsElDeDiagnosticoRecortadoA15) {
  struct caso {
    std::string dado, visto;
  } casos[] = {{"pp", "pp"}, {"permisoimpresion", "permisoimpresio"}};
  for (const auto& c : casos) {
    auto* t = rt::crear<observada>(c.dado);
    EXPECT_EQ(t->nombre(), c.dado);
    EXPECT_EQ(t->nombre_del_hilo, c.visto);
    t->seguir.abrir();
  }
}

TEST(Tarea, UnFalloEnUnaTareaAcabaSoloEsaTarea) {
  auto* mala = rt::crear<observada>("mala");
  auto* buena = rt::crear<observada>("buena");
  mala->fallar = true;
  mala->seguir.abrir();
  ASSERT_TRUE(mala->acabada.esperar());
  buena->seguir.abrir();
  EXPECT_TRUE(buena->acabada.esperar());
}

// A failure that asks to be reported is, as the task ends: one line on
// standard error, the program's name and the failure; any other ends the
// task silently.
class que_falla : public rt::tarea {
 public:
  explicit que_falla(bool con_aviso) : con_aviso_(con_aviso) {}

 private:
  void ejecutar() override {
    if (con_aviso_) throw rt::fallo_con_aviso(ENOENT, std::generic_category(), "Lector 1: no puede abrir X");
    throw std::runtime_error("fallo sin aviso");
  }
  bool con_aviso_;
};

TEST(Tarea, SoloUnFalloConAvisoSeInformaAlAcabarLaTarea) {
  rt::detalle::nombrar_programa("prueba");
  apoyo::errores_capturados errores;
  rt::crear<que_falla>("sin", false);
  rt::crear<que_falla>("con", true);
  rt::crear<que_falla>("sin", false);
  const std::vector<std::string> lineas = errores.lineas(2, 500ms);  // a second line comes at once, if ever
  EXPECT_EQ(lineas, (std::vector<std::string>{"prueba: Lector 1: no puede abrir X: " +
                                              std::generic_category().message(ENOENT)}));
}

// Each task's set-up waits for the other's to begin: started one after the
// other, waiting for each in turn, they would never finish.
class pareja : public rt::tarea {
 public:
  pareja(std::atomic<int>& empezadas) : empezadas_(empezadas) {}
  bool vio_a_la_otra = false;

 private:
  void preparar() override {
    ++empezadas_;
    auto limite = std::chrono::steady_clock::now() + 20s;
    while (empezadas_ < 2 && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(1ms);
    vio_a_la_otra = empezadas_ >= 2;
  }
  void ejecutar() override {}
  std::atomic<int>& empezadas_;
};

TEST(Tarea, ArrancarJuntasLanzaTodasAntesDeEsperarANinguna) {
  std::atomic<int> empezadas{0};
  auto* a = new pareja(empezadas);
  auto* b = new pareja(empezadas);
  rt::inicio inicios[] = {{a, "a"}, {b, "b"}};
  rt::arrancar_juntas(inicios);
  EXPECT_TRUE(a->vio_a_la_otra);
  EXPECT_TRUE(b->vio_a_la_otra);
}

}  // namespace
