// What the module itself builds: the print permission, the table that
// iniciar sets up, and the forks its own philosophers really ask for.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "aparcamiento.h"
#include "consola.h"
#include "detalle/vida.h"
#include "esperar.h"
#include "falsos.h"
#include "filosofos.h"
#include "reloj.h"
#include "semaforos.h"
#include "tsemaforo.h"

namespace {

using namespace std::chrono_literals;

TEST(Permisoimpresion, CuentaInicialUnoYSuNombre) {
  EXPECT_EQ(apoyo::valor_inicial(filosofos::permisoimpresion), 1);
  EXPECT_EQ(apoyo::nombre(filosofos::permisoimpresion), "permisoimpresion");
}

// Holds each philosopher at the first step of its run, seeding its generator,
// until the test lets one through; parks for good each one that reaches its
// second pause, the first thinking one, where it holds no fork.
class compuerta {
 public:
  void llegar() {
    std::unique_lock l(mu_);
    ++llegados_;
    cv_.notify_all();
    cv_.wait(l, [this] { return permisos_ > 0; });
    --permisos_;
  }
  void aparcar() { aparcados_.aparcar(); }
  void abrir_una() {
    std::lock_guard l(mu_);
    ++permisos_;
    cv_.notify_all();
  }
  bool esperar_llegados(int n) { return esperar(llegados_, n); }
  bool esperar_aparcados(int n) { return aparcados_.esperar(static_cast<std::size_t>(n), 10s); }

 private:
  bool esperar(const int& cuenta, int n) {
    std::unique_lock l(mu_);
    return cv_.wait_for(l, 10s, [&] { return cuenta >= n; });
  }

  std::mutex mu_;
  std::condition_variable cv_;
  int llegados_ = 0;   // guarded by mu_
  int permisos_ = 0;   // guarded by mu_
  apoyo::aparcamiento<> aparcados_;
};

thread_local int pausas_de_este_hilo = 0;

// iniciar(5) with the fake clock and console, its five philosophers held at
// the gate before they ask for anything.
class MesaDeIniciar : public testing::Test {
 protected:
  struct mesa {
    apoyo::reloj_falso reloj;
    apoyo::consola_falsa consola;
    compuerta puerta;
  };

  void SetUp() override {
    m_ = new mesa;  // held and parked philosophers keep using it: never freed
    m_->reloj.al_leer = [m = m_] { m->puerta.llegar(); };
    m_->reloj.al_pausar = [m = m_](std::int32_t) {
      if (++pausas_de_este_hilo == 2) m->puerta.aparcar();
    };
    uso_reloj_.emplace(m_->reloj);
    uso_consola_.emplace(m_->consola);
    antes_ = rt::detalle::tareas_arrancadas().size();
    filosofos::iniciar(5);
    ASSERT_TRUE(m_->puerta.esperar_llegados(5)) << "not every philosopher began its run";
  }

  tsemaforo::semaforo& tenedor(std::int32_t i) { return *(*filosofos::tenedor)[i]; }

  mesa* m_ = nullptr;
  std::size_t antes_ = 0;  // tasks started before iniciar
  std::optional<rt::usar_reloj> uso_reloj_;
  std::optional<rt::usar_consola> uso_consola_;
};

TEST_F(MesaDeIniciar, CincoTenedoresDeCuentaUnoYLuegoLosFilosofosEnOrden) {
  ASSERT_EQ(filosofos::numfilos, 5);
  ASSERT_NE(filosofos::tenedor, nullptr);
  std::map<const rt::tarea*, std::int32_t> servidor_del_tenedor;
  for (std::int32_t i = 1; i <= 5; ++i) {
    ASSERT_NE((*filosofos::tenedor)[i], nullptr) << i;
    EXPECT_EQ(apoyo::valor_inicial(tenedor(i)), 1) << "tenedor " << i;
    servidor_del_tenedor[&apoyo::servidor(tenedor(i))] = i;
  }
  EXPECT_EQ(servidor_del_tenedor.size(), 5u) << "two entries of the table share a fork";

  // Every task iniciar started, as it started them.
  std::vector<std::string> arrancadas;
  const std::vector<rt::tarea*> tareas = rt::detalle::tareas_arrancadas();
  for (std::size_t k = antes_; k < tareas.size(); ++k) {
    const rt::tarea* t = tareas[k];
    if (auto it = servidor_del_tenedor.find(t); it != servidor_del_tenedor.end())
      arrancadas.push_back("tenedor " + std::to_string(it->second));
    else if (auto* f = dynamic_cast<const filosofos::fildiestro*>(t))
      arrancadas.push_back("fildiestro " + std::to_string(f->id) + " " + t->nombre());
    else if (auto* z = dynamic_cast<const filosofos::filzurdo*>(t))
      arrancadas.push_back("filzurdo " + std::to_string(z->id) + " " + t->nombre());
    else
      arrancadas.push_back("otra " + t->nombre());
  }
  const std::vector<std::string> esperadas = {
      "tenedor 1",        "tenedor 2",        "tenedor 3",        "tenedor 4",
      "tenedor 5",        "fildiestro 1 pfd", "fildiestro 2 pfd", "fildiestro 3 pfd",
      "fildiestro 4 pfd", "filzurdo 5 pfz"};
  EXPECT_EQ(arrancadas, esperadas);
  ASSERT_EQ(tareas.size(), antes_ + esperadas.size());
  EXPECT_EQ(static_cast<const rt::tarea*>(filosofos::pfd), tareas[antes_ + 8]);
  EXPECT_EQ(static_cast<const rt::tarea*>(filosofos::pfz), tareas[antes_ + 9]);
}

// The test holds all five forks and lets one philosopher through at a time:
// the fork it queues on is its first; given that one, the fork it queues on
// next is its second. Given both, it eats, writes its line (which names it),
// gives them back and parks, and the test takes them again.
TEST_F(MesaDeIniciar, CadaFilosofoPideSuPrimerTenedorYDespuesElSegundo) {
  // The test's own wait on a fork, bounded: a table built wrong must fail, not hang.
  auto tomar = [this](std::int32_t i) {
    tsemaforo::semaforo* s = &tenedor(i);
    return apoyo::en_hilos({[s] { s->wait(); }}, 10s);
  };
  // The one fork with a caller queued, once no caller is queued on `ya` (the
  // fork just given): 0 when that does not come.
  auto el_que_espera = [this](std::int32_t ya) {
    std::int32_t cual = 0;
    bool visto = apoyo::hasta(
        [&] {
          std::size_t total = 0;
          for (std::int32_t i = 1; i <= 5; ++i) {
            std::size_t n = apoyo::esperando_wait(tenedor(i));
            total += n;
            if (n > 0) cual = i;
          }
          return total == 1 && cual != ya;
        },
        10s);
    return visto ? cual : 0;
  };

  for (std::int32_t i = 1; i <= 5; ++i) ASSERT_TRUE(tomar(i)) << "tenedor " << i;
  std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> pide;
  for (int k = 1; k <= 5; ++k) {
    m_->puerta.abrir_una();
    const std::int32_t primero = el_que_espera(0);
    ASSERT_NE(primero, 0) << "philosopher " << k << " let through asked for no fork";
    tenedor(primero).send();
    const std::int32_t segundo = el_que_espera(primero);
    ASSERT_NE(segundo, 0) << "after fork " << primero << ", no other fork was asked for";
    tenedor(segundo).send();

    ASSERT_TRUE(m_->puerta.esperar_aparcados(k)) << "it never got to think";
    const std::vector<std::string> piezas = m_->consola.piezas();
    ASSERT_EQ(piezas.size(), 4u * static_cast<std::size_t>(k));
    ASSERT_EQ(piezas[piezas.size() - 2], " esta Comiendo");
    pide[std::stoi(piezas[piezas.size() - 3])] = {primero, segundo};
    ASSERT_TRUE(tomar(primero));
    ASSERT_TRUE(tomar(segundo));
  }
  const std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> esperado = {
      {1, {1, 2}}, {2, {2, 3}}, {3, {3, 4}}, {4, {4, 5}}, {5, {1, 5}}};
  EXPECT_EQ(pide, esperado);
}

}  // namespace
