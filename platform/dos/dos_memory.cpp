/*
 * Keeps free and used blocks in a map ordered by segment, so neighbours in the map are neighbours
 * in memory. Allocation searches from the lowest segment and splits off what is left over; release
 * and resize merge free space back. A split spends one paragraph on a control block and a merge
 * regains it, so the blocks and the control blocks between them add up to the whole pool.
 */
#include "dos/dos_memory.h"

#include <algorithm>

namespace kitpc {

namespace {
constexpr std::uint32_t video_segment = 0xA000;
constexpr std::uint32_t dos_segments = 0x60;  // the vectors, the BIOS's and DOS's data
constexpr std::uint32_t control_block = 1;    // paragraphs
}  // namespace

DosMemory::DosMemory(int kilobytes) {
  // 512 KB is 0x8000 paragraphs, from segment 0x2000 to 0xA000. 640 KB would start at segment 0,
  // so the floor of 0x60 moves it up and its end becomes 0xA060.
  const std::uint32_t paragraphs = static_cast<std::uint32_t>(std::clamp(kilobytes, 1, 640)) * 64;
  // The first control block lies below the pool, in memory DOS keeps for itself.
  const std::uint32_t first = std::max(dos_segments, video_segment - std::min(paragraphs, video_segment));
  first_segment_ = static_cast<std::uint16_t>(first);
  end_segment_ = first + paragraphs;
  blocks_[first_segment_] = Block{paragraphs, false};
  size_ = std::size_t(paragraphs) * 16;
  bytes_ = zeroed_bytes(size_);
}

DosMemory::Result DosMemory::allocate(std::uint32_t paragraphs) {
  // First fit, as DOS 3.3 allocates by default.
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
    Block& block = it->second;
    if (block.used || block.paragraphs < paragraphs) continue;
    const std::uint32_t rest = block.paragraphs - paragraphs;
    // A single paragraph left over could hold a control block and nothing else, so it stays in the
    // block. Taking 30 from a free 100 leaves 70: the new free block starts 31 paragraphs on and
    // holds 69.
    if (rest > control_block) {
      blocks_[static_cast<std::uint16_t>(it->first + paragraphs + control_block)] = Block{rest - control_block, false};
      block.paragraphs = paragraphs;
    }
    block.used = true;
    return {it->first, 0, 0};
  }
  return {0, error_no_memory, largest_free()};
}

std::uint16_t DosMemory::release(std::uint16_t segment) {
  const auto it = blocks_.find(segment);
  // A second release of the same segment fails here too, whether the block is still listed as free
  // or was merged into the one below.
  if (it == blocks_.end() || !it->second.used) return error_bad_block;
  it->second.used = false;
  join_free_neighbours(it);
  return 0;
}

DosMemory::Result DosMemory::resize(std::uint16_t segment, std::uint32_t paragraphs) {
  const auto it = blocks_.find(segment);
  if (it == blocks_.end() || !it->second.used) return {0, error_bad_block, 0};
  Block& block = it->second;
  const auto next = std::next(it);
  const std::uint32_t room =
      block.paragraphs + (next != blocks_.end() && !next->second.used ? next->second.paragraphs + control_block : 0);
  // Nothing has been changed yet, so a refused resize leaves the block as it was.
  if (paragraphs > room) return {0, error_no_memory, static_cast<std::uint16_t>(room)};
  if (next != blocks_.end() && !next->second.used) blocks_.erase(next);
  // The block takes all the room first and is then cut back. 40 paragraphs before a free 20 make
  // 61; resized to 30, they leave a free block of 30.
  block.paragraphs = room;
  const std::uint32_t rest = room - paragraphs;
  if (rest > control_block) {
    const auto freed = blocks_
                           .emplace(static_cast<std::uint16_t>(segment + paragraphs + control_block),
                                    Block{rest - control_block, false})
                           .first;
    block.paragraphs = paragraphs;
    join_free_neighbours(freed);
  }
  return {segment, 0, 0};
}

std::uint16_t DosMemory::largest_free() const {
  std::uint32_t largest = 0;
  for (const auto& [segment, block] : blocks_)
    if (!block.used) largest = std::max(largest, block.paragraphs);
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(largest, 0xFFFF));
}

bool DosMemory::holds(std::uint32_t linear) const {
  return linear >= first_segment_ * 16u && linear < end_segment_ * 16u;
}

std::uint16_t DosMemory::segment_of(const void* pointer) const {
  const auto* byte = static_cast<const std::uint8_t*>(pointer);
  if (byte < bytes_.get() || byte >= bytes_.get() + size_) return 0;
  return static_cast<std::uint16_t>(first_segment_ + (byte - bytes_.get()) / 16);
}

void DosMemory::join_free_neighbours(std::map<std::uint16_t, Block>::iterator block) {
  if (block != blocks_.begin()) {
    const auto before = std::prev(block);
    if (!before->second.used) {
      before->second.paragraphs += control_block + block->second.paragraphs;
      blocks_.erase(block);
      // Erasing ended the old iterator, so the merge with the block above must go on from the
      // lower one.
      block = before;
    }
  }
  const auto after = std::next(block);
  if (after != blocks_.end() && !after->second.used) {
    block->second.paragraphs += control_block + after->second.paragraphs;
    blocks_.erase(after);
  }
}

}  // namespace kitpc
