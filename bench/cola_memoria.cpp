// Resident memory of a full queuebuffer store: 1000000 items in one
// cola_dinamica, measured as the growth of the process's resident set
// (/proc/self/statm) across the inserts. The counter bytes_por_elemento is
// that growth over the number of items; the last line printed sets it against
// its bound, 48 bytes (a node of 16 bytes and the heap's own 16, with room to
// spare):
//   queue_bytes_per_item  <figure> (bound 48)
//
// One iteration only: a second one would reuse the pages freed by the first
// and show no growth.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "cola_dinamica.h"

namespace {

using c = cola_dinamica::cola_dinamica<std::int32_t>;

constexpr std::int32_t elementos = 1000000;

// Resident bytes of this process now.
double residente() {
  std::ifstream statm("/proc/self/statm");
  long total = 0, paginas = 0;
  statm >> total >> paginas;
  return static_cast<double>(paginas) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double bytes_por_elemento = 0;  // of the last run

void insertar_un_millon(benchmark::State& state) {
  double crecimiento = 0;
  for (auto _ : state) {
    c::cola* cola = nullptr;
    c::inicializar(cola);
    const double antes = residente();
    for (std::int32_t i = 0; i < elementos; ++i) c::insertar(cola, i);
    const double despues = residente();
    benchmark::DoNotOptimize(cola);
    crecimiento = despues - antes;
    state.PauseTiming();
    c::borrar(cola);
    state.ResumeTiming();
  }
  bytes_por_elemento = crecimiento / elementos;
  state.counters["bytes_por_elemento"] = bytes_por_elemento;
}

BENCHMARK(insertar_un_millon)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr double tope_por_elemento = 48;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("queue_bytes_per_item %.2f (bound %.0f)\n", bytes_por_elemento, tope_por_elemento);
}
