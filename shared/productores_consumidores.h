// What the producer-consumer programs have in common: the numbering of a
// producer's items and the main procedure that asks for the two counts.
#pragma once

#include <cstdint>
#include <string_view>

namespace productores_consumidores {

// A producer's items: base + counter, the counter advanced before each item
// through 1, 2, ..., 999, 0, 1, ... Owned by one task.
class numerador {
 public:
  explicit numerador(std::int32_t base) noexcept : base_(base) {}
  std::int32_t siguiente() noexcept {
    contador_ = contador_ <= 998 ? contador_ + 1 : 0;
    return base_ + contador_;
  }
  std::int32_t contador() const noexcept { return contador_; }

 private:
  std::int32_t base_;
  std::int32_t contador_ = 0;
};

// A line of a fixed text and an item, three pieces: "    Producido: ", 1001,
// the line end.
void linea(std::string_view texto, std::int32_t item);

// A consumer's report, five pieces: "Consumidor ", its number, the separator
// (":  " or " : "), the item, the line end.
void linea_de_consumidor(std::int32_t id, std::string_view separador, std::int32_t item);

// The main procedure of the programs that ask for producers and consumers:
// both prompts, each answer followed by a line end, a second line end after
// the last, then iniciar(producers, consumers). A bad answer or the end of
// input throws rt::respuesta_no_valida.
void principal(void (*iniciar)(std::int32_t numproductores, std::int32_t numconsumidores));

}  // namespace productores_consumidores
