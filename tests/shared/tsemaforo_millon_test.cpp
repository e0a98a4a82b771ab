#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "esperar.h"
#include "semaforos.h"

namespace {

// The largest count the programs use: that many waits return without any
// send, and the next one blocks.
TEST(Semaforo, UnMillonDeWaitSinSendYElSiguienteEspera) {
  constexpr int cuenta = 1'000'000, hilos = 8;
  tsemaforo::psemaforo s = tsemaforo::nuevo_semaforo(cuenta, "huecovacio");
  std::vector<std::thread> v;
  for (int h = 0; h < hilos; ++h)
    v.emplace_back([&] {
      for (int i = 0; i < cuenta / hilos; ++i) s->wait();
    });
  for (auto& t : v) t.join();
  std::atomic<bool> hecho{false};
  std::thread ultimo([&] {
    s->wait();
    hecho = true;
  });
  ASSERT_TRUE(apoyo::hasta([&] { return apoyo::esperando_wait(*s) == 1; }));
  EXPECT_FALSE(hecho);
  s->send();
  ultimo.join();
  EXPECT_TRUE(hecho);
}

}  // namespace
