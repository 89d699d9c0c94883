// Large buffers that start as zeros without being written. They are pages
// fresh from the kernel, which are zero already, so a page costs nothing
// until its first write: a text-mode program never touches the graphics
// screen's 300 KB, and a run touches only the DOS memory it uses. Filled
// with zeros at start-up instead, every page of them was a page fault before
// the program's first instruction.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace kitpc {

// Under AddressSanitizer they come from calloc, whose blocks it guards.
#if defined(__SANITIZE_ADDRESS__)
#define KIT_ZEROED_FROM_CALLOC 1
#endif

struct ReleaseZeroed {
  std::size_t size = 0;
  void operator()(void* p) const noexcept {
#ifdef KIT_ZEROED_FROM_CALLOC
    std::free(p);
#else
    ::munmap(p, size);
#endif
  }
};
template <class T>
using ZeroedPtr = std::unique_ptr<T, ReleaseZeroed>;

inline void* zeroed_pages(std::size_t size) {
#ifdef KIT_ZEROED_FROM_CALLOC
  void* p = std::calloc(size ? size : 1, 1);
  if (!p) throw std::bad_alloc();
#else
  void* p = ::mmap(nullptr, size ? size : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
#endif
  return p;
}

// `count` bytes of zeros.
inline ZeroedPtr<std::uint8_t[]> zeroed_bytes(std::size_t count) {
  return ZeroedPtr<std::uint8_t[]>(static_cast<std::uint8_t*>(zeroed_pages(count)), ReleaseZeroed{count ? count : 1});
}

// A T of zeros, for a plain type such as an array of bytes (fresh pages
// hold one as they are).
template <class T>
ZeroedPtr<T> make_zeroed() {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
  return ZeroedPtr<T>(static_cast<T*>(zeroed_pages(sizeof(T))), ReleaseZeroed{sizeof(T)});
}

}  // namespace kitpc
