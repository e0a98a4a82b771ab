/*
 * Forwards pauses and clock readings to the current clock through an atomic pointer, which
 * usar_reloj swaps and later restores.
 */
#include "reloj.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace rt {
namespace {

class reloj_real final : public reloj {
 public:
  void pausar(std::int32_t segundos) override {
    // A pause of zero or less returns at once.
    if (segundos > 0) std::this_thread::sleep_for(std::chrono::seconds(segundos));
  }
  std::int64_t segundos() override {
    using namespace std::chrono;
    // The cast drops the fraction: 12.9 s since the epoch gives 12.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  }
};

reloj_real real;
std::atomic<reloj*> actual{&real};

}  // namespace

void pausar(std::int32_t segundos) { actual.load()->pausar(segundos); }
std::int64_t ahora_en_segundos() { return actual.load()->segundos(); }

usar_reloj::usar_reloj(reloj& r) noexcept : anterior_(actual.exchange(&r)) {}
usar_reloj::~usar_reloj() { actual.store(anterior_); }

}  // namespace rt
