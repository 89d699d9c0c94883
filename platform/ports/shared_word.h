// A word of the shared board file worked on atomically, by every process that
// maps the file: std::atomic_ref's few operations the board store uses, on
// the compiler's atomic builtins, which every compiler of the kit has (the
// browser's C++ library has no atomic_ref).
#pragma once

#include <atomic>

namespace kitpc {

template <typename T>
class SharedWord {
  static_assert(__atomic_always_lock_free(sizeof(T), 0), "a shared word is lock-free");

 public:
  explicit SharedWord(T& word) : word_(&word) {}

  T load(std::memory_order order = std::memory_order_seq_cst) const { return __atomic_load_n(word_, builtin(order)); }
  void store(T value, std::memory_order order = std::memory_order_seq_cst) {
    __atomic_store_n(word_, value, builtin(order));
  }
  T exchange(T value, std::memory_order order = std::memory_order_seq_cst) {
    return __atomic_exchange_n(word_, value, builtin(order));
  }
  T fetch_add(T value, std::memory_order order = std::memory_order_seq_cst) {
    return __atomic_fetch_add(word_, value, builtin(order));
  }
  bool compare_exchange_strong(T& expected, T desired, std::memory_order order = std::memory_order_seq_cst) {
    return __atomic_compare_exchange_n(word_, &expected, desired, false, builtin(order), builtin(on_failure(order)));
  }
  bool compare_exchange_weak(T& expected, T desired, std::memory_order order = std::memory_order_seq_cst) {
    return __atomic_compare_exchange_n(word_, &expected, desired, true, builtin(order), builtin(on_failure(order)));
  }

 private:
  static constexpr int builtin(std::memory_order order) {
    switch (order) {
      case std::memory_order_relaxed: return __ATOMIC_RELAXED;
      case std::memory_order_consume: return __ATOMIC_CONSUME;
      case std::memory_order_acquire: return __ATOMIC_ACQUIRE;
      case std::memory_order_release: return __ATOMIC_RELEASE;
      case std::memory_order_acq_rel: return __ATOMIC_ACQ_REL;
      default: return __ATOMIC_SEQ_CST;
    }
  }
  // A failed exchange only loads: as std::atomic_ref derives its order.
  static constexpr std::memory_order on_failure(std::memory_order order) {
    if (order == std::memory_order_release) return std::memory_order_relaxed;
    if (order == std::memory_order_acq_rel) return std::memory_order_acquire;
    return order;
  }

  T* word_;
};

}  // namespace kitpc
