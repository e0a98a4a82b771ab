// What one semaphore request costs, against the plainest hand-off between two
// threads: a mutex and condition variable ping-pong, measured in the same run.
// A request is two hand-offs (to the server and back), as a ping-pong round
// trip is, so the two should sit close together. The last lines printed are
// the ratios:
//   request_vs_pingpong  one request (half a wait+send pair) on an
//                        uncontended semaphore, over one round trip
//   blocked1000_vs_none  one request while 1000 other threads are blocked in
//                        wait on the same semaphore, over one with none blocked
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "programa.h"
#include "tsemaforo.h"

namespace {

void pingpong(benchmark::State& state) {
  std::mutex mu;
  std::condition_variable cv;
  int turno = 0;  // guarded by mu: 1 while the partner has the ball
  bool fin = false;
  std::thread pareja([&] {
    std::unique_lock l(mu);
    for (;;) {
      cv.wait(l, [&] { return turno == 1 || fin; });
      if (fin) return;
      turno = 0;
      cv.notify_one();
    }
  });
  for (auto _ : state) {
    std::unique_lock l(mu);
    turno = 1;
    cv.notify_one();
    cv.wait(l, [&] { return turno == 0; });
  }
  {
    std::lock_guard l(mu);
    fin = true;
  }
  cv.notify_one();
  pareja.join();
}
BENCHMARK(pingpong)->UseRealTime();

void peticion_sin_bloqueados(benchmark::State& state) {
  static tsemaforo::psemaforo s = tsemaforo::nuevo_semaforo(1, "libre");
  for (auto _ : state) {
    s->wait();
    s->send();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(peticion_sin_bloqueados)->UseRealTime();

// 1000 threads wait on the semaphore, which stays at 0. Each measured send
// raises it to 1, the server then serves the longest-waiting of them, which
// at once waits again at the back of the queue: so about 1000 stay blocked,
// and each iteration is two served requests on that semaphore.
void peticion_con_1000_bloqueados(benchmark::State& state) {
  static tsemaforo::psemaforo s = [] {
    tsemaforo::psemaforo nuevo = tsemaforo::nuevo_semaforo(0, "ocupado");
    for (int i = 0; i < 1000; ++i)
      std::thread([nuevo] {
        for (;;) nuevo->wait();
      }).detach();
    return nuevo;
  }();
  for (auto _ : state) s->send();
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(peticion_con_1000_bloqueados)->UseRealTime();

// Keeps each benchmark's time per item (per round trip for the ping-pong).
class informe final : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> por_elemento;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      double por_iteracion = r.GetAdjustedRealTime();
      auto it = r.counters.find("items_per_second");
      double elementos = it == r.counters.end() ? 1.0 : 2.0;  // both request benchmarks do two
      por_elemento[r.benchmark_name()] = por_iteracion / elementos;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  rt::inicializar_modulos();
  benchmark::Initialize(&argc, argv);
  informe inf;
  benchmark::RunSpecifiedBenchmarks(&inf);
  auto valor = [&](const char* n) { return inf.por_elemento.count(n) ? inf.por_elemento[n] : 0.0; };
  double pp = valor("pingpong/real_time"), libre = valor("peticion_sin_bloqueados/real_time"),
         ocupado = valor("peticion_con_1000_bloqueados/real_time");
  if (pp > 0 && libre > 0) std::printf("request_vs_pingpong %.2f\n", libre / pp);
  if (libre > 0 && ocupado > 0) std::printf("blocked1000_vs_none %.2f\n", ocupado / libre);
}
