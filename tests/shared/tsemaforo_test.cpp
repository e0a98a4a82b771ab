#include "tsemaforo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "esperar.h"
#include "semaforos.h"

namespace {

using tsemaforo::nuevo_semaforo;
using tsemaforo::psemaforo;

// A caller on its own thread whose request is watched from the test.
class llamador {
 public:
  enum tipo { wait, send };
  llamador(psemaforo s, tipo t) : hilo_([this, s, t] {
      if (t == wait) s->wait();
      else s->send();
      hecho_ = true;
    }) {}
  // Blocks until the request is served, so a test must have released the caller before this object
  // goes out of scope.
  ~llamador() { hilo_.join(); }
  bool hecho() const { return hecho_; }

 private:
  // Declared before hilo_ so that it is initialised before the thread, which writes it, starts.
  std::atomic<bool> hecho_{false};
  std::thread hilo_;
};

TEST(Semaforo, ConCuentaCeroElPrimerWaitEsperaAUnSend) {
  psemaforo s = nuevo_semaforo(0, "huecolleno");
  {
    llamador w(s, llamador::wait);
    ASSERT_TRUE(apoyo::hasta([&] { return apoyo::esperando_wait(*s) == 1; }));
    EXPECT_FALSE(w.hecho());
    s->send();
    ASSERT_TRUE(apoyo::hasta([&] { return w.hecho(); }));
  }
  // The count is back at 0: the next wait blocks again.
  llamador w2(s, llamador::wait);
  ASSERT_TRUE(apoyo::hasta([&] { return apoyo::esperando_wait(*s) == 1; }));
  s->send();
}

TEST(Semaforo, ComoCerrojoSeCedeEnElOrdenDeLlegada) {
  psemaforo s = nuevo_semaforo(1, "cerrojo");
  s->wait();  // the first caller returns at once
  std::mutex mu;
  std::vector<int> orden;
  std::vector<std::thread> otros;
  for (int i = 1; i <= 2; ++i) {
    otros.emplace_back([&, i] {
      s->wait();
      {
        std::lock_guard l(mu);
        orden.push_back(i);
      }
    });
    ASSERT_TRUE(apoyo::hasta([&] { return apoyo::esperando_wait(*s) == std::size_t(i); }));
  }
  // Each send releases exactly one, the one that called first.
  for (std::size_t liberados = 1; liberados <= 2; ++liberados) {
    s->send();
    ASSERT_TRUE(apoyo::hasta([&] {
      std::lock_guard l(mu);
      return orden.size() == liberados;
    }));
    EXPECT_EQ(apoyo::esperando_wait(*s), 2 - liberados);
  }
  for (auto& t : otros) t.join();
  EXPECT_EQ(orden, (std::vector<int>{1, 2}));
}

// Holds the server, queues the callers in the order given, then lets one
// pass run at a time and records whom each pass served.
class Pasadas : public ::testing::Test {
 protected:
  struct quien {
    std::string nombre;
    llamador::tipo tipo;
  };

  std::vector<std::string> servir_por_pasadas(psemaforo s, const std::vector<quien>& llegadas) {
    rt::servidor<2>& srv = apoyo::servidor(*s);
    rt::acceso_para_pruebas::retener(srv);
    std::vector<std::unique_ptr<llamador>> hilos;
    std::size_t w = 0, e = 0;
    for (const quien& q : llegadas) {
      hilos.push_back(std::make_unique<llamador>(s, q.tipo));
      if (q.tipo == llamador::wait) ++w;
      else ++e;
      EXPECT_TRUE(apoyo::hasta(
          [&] { return apoyo::esperando_wait(*s) == w && apoyo::esperando_send(*s) == e; }));
    }
    std::vector<std::string> servidos;
    std::vector<bool> visto(llegadas.size());
    for (std::size_t paso = 0; paso < llegadas.size(); ++paso) {
      rt::acceso_para_pruebas::paso(srv);
      std::size_t cual = llegadas.size();
      EXPECT_TRUE(apoyo::hasta([&] {
        for (std::size_t i = 0; i < hilos.size(); ++i)
          if (!visto[i] && hilos[i]->hecho()) cual = i;
        return cual < llegadas.size();
      }));
      if (cual == llegadas.size()) break;
      visto[cual] = true;
      servidos.push_back(llegadas[cual].nombre);
    }
    rt::acceso_para_pruebas::soltar(srv);
    return servidos;
  }
};

TEST_F(Pasadas, ConCuentaPositivaLosWaitEnColaVanAntesQueUnSendAnterior) {
  psemaforo s = nuevo_semaforo(1, "preferencia");
  s->send();  // count 2 when the queued callers are first looked at
  auto servidos = servir_por_pasadas(s, {{"S", llamador::send},
                                         {"W1", llamador::wait},
                                         {"W2", llamador::wait},
                                         {"W3", llamador::wait}});
  // While the count is above 0 a wait goes first: W1 takes it from 2 to 1 and W2 to 0. Only S can
  // then be served, and the 1 it leaves lets W3 through.
  EXPECT_EQ(servidos, (std::vector<std::string>{"W1", "W2", "S", "W3"}));
}

TEST_F(Pasadas, ConCuentaCeroSoloSePuedeServirUnSend) {
  psemaforo s = nuevo_semaforo(0, "cero");
  auto servidos = servir_por_pasadas(s, {{"W1", llamador::wait},
                                         {"W2", llamador::wait},
                                         {"S1", llamador::send},
                                         {"S2", llamador::send}});
  // From 0, S1 raises the count to 1; W1 is then preferred to the waiting S2 and brings it back to
  // 0, and S2 and W2 repeat the pattern.
  EXPECT_EQ(servidos, (std::vector<std::string>{"S1", "W1", "S2", "W2"}));
}

TEST(Semaforo, UnSendSinNadieEsperandoSubeLaCuentaPorEncimaDeLaInicial) {
  psemaforo s = nuevo_semaforo(1, "subida");
  s->send();
  s->send();  // 3
  for (int i = 0; i < 3; ++i) s->wait();
  llamador cuarto(s, llamador::wait);
  ASSERT_TRUE(apoyo::hasta([&] { return apoyo::esperando_wait(*s) == 1; }));
  EXPECT_FALSE(cuarto.hecho());
  s->send();
}

TEST(Semaforo, LoEscritoAntesDeUnaPeticionLoVeElServidoDespues) {
  psemaforo s = nuevo_semaforo(1, "orden");
  long cuenta = 0;  // plain: only the semaphore orders these writes
  constexpr int hilos = 4, vueltas = 2000;
  std::vector<std::thread> v;
  for (int h = 0; h < hilos; ++h)
    v.emplace_back([&] {
      for (int i = 0; i < vueltas; ++i) {
        s->wait();
        ++cuenta;
        s->send();
      }
    });
  for (auto& t : v) t.join();
  s->wait();
  // An increment lost to two threads inside at once would leave the total below 4 * 2000 = 8000.
  EXPECT_EQ(cuenta, long{hilos} * vueltas);
  s->send();
}

TEST(Semaforo, UnValorInicialNegativoSeRechaza) {
  EXPECT_THROW(nuevo_semaforo(-1, "negativo"), std::invalid_argument);
}

// A semaphore whose server has ended, as at the end of a program: a request
// fails at once in the caller instead of blocking.
TEST(Semaforo, UnaPeticionAUnServidorTerminadoFallaEnElLlamador) {
  psemaforo s = nuevo_semaforo(1, "terminado");
  s->wait();
  s->send();
  rt::acceso_para_pruebas::terminar(apoyo::servidor(*s));
  bool fallo = false;
  ASSERT_TRUE(apoyo::hasta([&] {
    try {
      s->wait();
      s->send();  // still served: the server had not ended yet
    } catch (const rt::servidor_terminado&) {
      fallo = true;
    }
    return fallo;
  }));
  EXPECT_THROW(s->send(), rt::servidor_terminado);
}

}  // namespace
