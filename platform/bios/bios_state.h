// The BIOS of one machine beyond its devices: the machine profile it was
// made for and the low memory of the BIOS data area and DOS, as far as no
// device answers for it.
#pragma once

#include <array>
#include <cstdint>

#include "bios/bios.h"

namespace kitpc {

struct BiosState {
  VideoAdapter adapter = VideoAdapter::vga;
  MachineMaker maker = MachineMaker::pc;
  int start_mode = 3;  // the text mode the machine came up in
  int floppies = 0;
  // 0000:0000 to 0000:05FF: the vectors' place, the BIOS data area and DOS's
  // bytes after it, as far as no device answers for them.
  std::array<std::uint8_t, 0x600> low_memory{};
};

// The byte at 0000:0504: which drive (0 A:, 1 B:) the single floppy drive stands for.
constexpr std::uint32_t single_floppy_byte = 0x504;

}  // namespace kitpc
