// An array of 32-bit integers indexed from 1, its bounds fixed when it is
// made, each element an atomic with sequentially consistent loads and stores:
// the shared vectors of the busy-wait programs. The element type is a
// parameter only so that tests can put atomics of their own in it.
//
// Elements start at 0. An index outside the bounds throws std::out_of_range
// (an index check) and touches nothing. The elements may be used from any
// task; the vector itself is never resized.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace rt {

template <class Elemento = std::atomic<std::int32_t>>
class vector_atomico {
 public:
  // Bounds 1 to ultimo; no element at all when ultimo is below 1.
  explicit vector_atomico(std::int32_t ultimo)
      : ultimo_(std::max(ultimo, 0)),
        e_(std::make_unique<Elemento[]>(static_cast<std::size_t>(ultimo_))) {}

  std::int32_t ultimo() const noexcept { return ultimo_; }

  Elemento& operator[](std::int32_t i) {
    if (i < 1 || i > ultimo_) throw std::out_of_range("indice fuera del vector");
    return e_[static_cast<std::size_t>(i - 1)];
  }

 private:
  std::int32_t ultimo_;
  std::unique_ptr<Elemento[]> e_;
};

}  // namespace rt
