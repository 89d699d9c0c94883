// The PC's first megabyte as programs reach it through peekb/pokeb, far
// pointers and the far heap.
#pragma once

#include <cstdint>

#include "bios/bios_machine.h"

namespace kitpc {

// A byte by its linear address (segment * 16 + offset, wrapped at 1 MB):
// video memory goes through the text screen, the BIOS data area answers
// from the devices, DOS's memory is its pool's, the ROM cannot be written,
// and addresses nothing answers for read 0 and lose what is written.
std::uint8_t read_memory(BiosMachine& machine, std::uint32_t linear);
void write_memory(BiosMachine& machine, std::uint32_t linear, std::uint8_t byte);

}  // namespace kitpc
