// The BIOS and DOS state of this process's machine beyond its devices: the
// machine profile, the low memory of the BIOS data area and DOS, the memory
// pool DOS allocates from, and DOS's break checking. Programs reach it
// through int86, intdos, peekb/pokeb, far pointers and the far heap.
#pragma once

#include <array>
#include <cstdint>

#include "bios/bios.h"
#include "bios/dos_memory.h"

namespace kitpc {

struct BiosState {
  VideoAdapter adapter = VideoAdapter::vga;
  MachineMaker maker = MachineMaker::pc;
  int start_mode = 3;  // the text mode the machine came up in
  int floppies = 0;
  // 0000:0000 to 0000:05FF: the vectors' place, the BIOS data area and DOS's
  // bytes after it, as far as no device answers for them.
  std::array<std::uint8_t, 0x600> low_memory{};
  DosMemory memory;
  bool break_check = false;  // DOS's BREAK: Ctrl-C looked for on every DOS call

  explicit BiosState(int memory_kb) : memory(memory_kb) {}
};

// Made on first use from the machine's options.
BiosState& the_bios();

// A byte of the PC's first megabyte, by its linear address (segment * 16 +
// offset, wrapped at 1 MB): video memory goes through the text screen, the
// BIOS data area answers from the devices, the ROM cannot be written, and
// addresses nothing answers for read 0 and lose what is written.
std::uint8_t read_memory(std::uint32_t linear);
void write_memory(std::uint32_t linear, std::uint8_t byte);

// The byte at 0000:0504: which drive (0 A:, 1 B:) the single floppy drive stands for.
constexpr std::uint32_t single_floppy_byte = 0x504;

}  // namespace kitpc
