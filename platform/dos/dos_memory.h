// The conventional memory DOS hands out: a pool of 16-byte paragraphs that
// ends at A000h, where the video memory begins (a pool of more than 638 KB
// runs on past it, above DOS's own 1.5 KB at the bottom), in blocks as DOS keeps them (each block is led
// by one paragraph of DOS's own, its memory control block). DOS's memory
// functions (48h allocate, 49h free, 4Ah resize) and the C far heap draw on
// the same pool. The pool's bytes are real memory of the host, so that a
// block can be reached both by its segment and by a pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/zeroed_memory.h"

namespace kitpc {

class DosMemory {
 public:
  // DOS's error codes of the memory functions.
  static constexpr std::uint16_t error_no_memory = 8, error_bad_block = 9;

  // A pool whose largest free block at the start is `kilobytes` KB.
  explicit DosMemory(int kilobytes);

  struct Result {
    std::uint16_t segment = 0;  // the block's first paragraph; 0 on failure
    std::uint16_t error = 0;    // 0, error_no_memory or error_bad_block
    std::uint16_t largest = 0;  // on error_no_memory: the largest block that could be had, in paragraphs
  };
  Result allocate(std::uint32_t paragraphs);
  // Error 9 for a segment that is no block's.
  std::uint16_t release(std::uint16_t segment);
  // Grows or shrinks a block in place; on failure `largest` is the most it could have.
  Result resize(std::uint16_t segment, std::uint32_t paragraphs);
  // The largest free block, in paragraphs.
  std::uint16_t largest_free() const;

  // The pool's memory: the segments from first_segment() on.
  std::uint16_t first_segment() const { return first_segment_; }
  bool holds(std::uint32_t linear) const;
  std::uint8_t* at(std::uint32_t linear) { return &bytes_[linear - first_segment_ * 16u]; }
  // The segment of a pointer into the pool, or 0 when it points elsewhere.
  std::uint16_t segment_of(const void* pointer) const;

 private:
  struct Block {
    std::uint32_t paragraphs;  // not counting its control block
    bool used;
  };
  // Blocks by the segment of their first paragraph, in memory order,
  // neighbouring free blocks always joined.
  std::map<std::uint16_t, Block> blocks_;
  std::uint16_t first_segment_;
  std::uint32_t end_segment_;
  ZeroedPtr<std::uint8_t[]> bytes_;  // each page untouched until a program uses it
  std::size_t size_;
  void join_free_neighbours(std::map<std::uint16_t, Block>::iterator block);
};

}  // namespace kitpc
