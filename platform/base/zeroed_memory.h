// Large buffers that start as zeros without being written. calloc takes a
// block this large from the kernel as fresh pages, which are zero already,
// and leaves them alone, so a page costs nothing until its first write: a
// text-mode program never touches the graphics screen's 300 KB, and a run
// touches only the DOS memory it uses. Filled with zeros at start-up
// instead, every page of them was a page fault before the program's first
// instruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace kitpc {

struct FreeZeroed {
  void operator()(void* p) const noexcept { std::free(p); }
};
template <class T>
using ZeroedPtr = std::unique_ptr<T, FreeZeroed>;

inline void* zeroed_pages(std::size_t size) {
  void* p = std::calloc(size ? size : 1, 1);
  if (!p) throw std::bad_alloc();
  return p;
}

// `count` bytes of zeros.
inline ZeroedPtr<std::uint8_t[]> zeroed_bytes(std::size_t count) {
  return ZeroedPtr<std::uint8_t[]>(static_cast<std::uint8_t*>(zeroed_pages(count)));
}

// A T of zeros, for a plain type such as an array of bytes.
template <class T>
ZeroedPtr<T> make_zeroed() {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
  return ZeroedPtr<T>(static_cast<T*>(zeroed_pages(sizeof(T))));
}

}  // namespace kitpc
