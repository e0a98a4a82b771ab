/*
 * Sends each piece of output through one atomic pointer to the current sink, which starts as
 * standard output and which usar_consola swaps and later restores.
 */
#include "consola.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <system_error>

#include "descriptor.h"

namespace rt {
namespace {

class salida_estandar final : public salida {
 public:
  void pieza(std::string_view texto) override {
    if (int error = escribir_todo(STDOUT_FILENO, texto))
      throw std::system_error(error, std::generic_category(), "escritura en la consola");
  }
};

salida_estandar estandar;
// Read by every writing task; replaced only by tests, while no task writes.
std::atomic<salida*> actual{&estandar};

}  // namespace

void escribir(std::string_view texto) { actual.load()->pieza(texto); }

void escribir(std::int32_t numero) {
  // The longest value, -2147483648, takes 11 characters, so to_chars always has room and its error
  // code needs no check.
  char texto[16];
  auto fin = std::to_chars(texto, texto + sizeof texto, numero).ptr;
  escribir(std::string_view(texto, static_cast<std::size_t>(fin - texto)));
}

void nueva_linea() { escribir("\n"); }

std::string imagen(std::int32_t numero) {
  char texto[16];
  char* inicio = texto;
  if (numero >= 0) *inicio++ = ' ';
  auto fin = std::to_chars(inicio, texto + sizeof texto, numero).ptr;
  return std::string(texto, fin);
}

usar_consola::usar_consola(salida& s) noexcept : anterior_(actual.exchange(&s)) {}
// Puts back the sink saved at construction, so nested scopes must end in reverse order.
usar_consola::~usar_consola() { actual.store(anterior_); }

}  // namespace rt
