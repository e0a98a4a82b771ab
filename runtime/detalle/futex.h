// Internal to the runtime: the smallest wait of all. Sleep while a word holds
// a value, wake sleepers on it; used where a thread must wake exactly one
// other thread and nothing else.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace rt::detalle::futex {

// Returns at once if *w no longer holds v; may also return spuriously.
inline void esperar(std::atomic<std::uint32_t>& w, std::uint32_t v) noexcept {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&w), FUTEX_WAIT_PRIVATE, v, nullptr,
            nullptr, 0);
}

// Only the address is used: the word may already be gone, which wakes nobody.
inline void despertar_uno(std::atomic<std::uint32_t>* w) noexcept {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(w), FUTEX_WAKE_PRIVATE, 1, nullptr,
            nullptr, 0);
}

}  // namespace rt::detalle::futex
