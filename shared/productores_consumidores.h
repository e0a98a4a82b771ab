// What the programs with producers have in common: the numbering of items,
// the lines that carry them, and the main procedure that asks for the counts
// of producers and consumers.
#pragma once

#include <cstdint>
#include <string_view>

#include "azar.h"
#include "cola_dinamica.h"

namespace productores_consumidores {

// Advances a producer's contador through 1, 2, ..., 999, 0, 1, ... and gives
// its next item, base + contador. The readers-writers writers number their
// values so too.
inline std::int32_t siguiente_item(std::int32_t base, std::int32_t& contador) noexcept {
  contador = contador <= 998 ? contador + 1 : 0;
  return base + contador;
}

// A line of a fixed text and an item, three pieces: "    Producido: ", 1001,
// the line end.
void linea(std::string_view texto, std::int32_t item);

// A consumer's report, five pieces: "Consumidor ", its number, the separator
// (":  " or " : "), the item, the line end.
void linea_de_consumidor(std::int32_t id, std::string_view separador, std::int32_t item);

// The turns of the busy-wait programs, which hold their own exclusion around
// them: what a producer does inside its turn (a pause drawn from r, the next
// item, its "    Producido: " line, the item appended to cola), and what a
// consumer does (if cola holds an item: the oldest taken out, a pause drawn
// from r, its "Consumidor " id " : " item line; else nothing at all).
using cola_de_items = cola_dinamica::cola_dinamica<std::int32_t>;
void producir(rt::generador& r, std::int32_t base, std::int32_t& contador, cola_de_items::cola*& cola);
void consumir(rt::generador& r, std::int32_t id, cola_de_items::cola*& cola);

// The main procedure of the programs that ask for producers and consumers:
// both prompts, each answer followed by a line end, a second line end after
// the last, then iniciar(producers, consumers). A bad answer or the end of
// input throws rt::respuesta_no_valida.
void principal(void (*iniciar)(std::int32_t numproductores, std::int32_t numconsumidores));

}  // namespace productores_consumidores
