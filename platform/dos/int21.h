// Interrupt 0x21, DOS's functions: the one place that reads a call's
// registers, by AH, and calls the typed services of DosFiles, DosMemory
// and the machine, putting their result or their DOS error back into the
// registers.
#pragma once

#include <cstdint>

#include "dos/dos_files.h"
#include "dos/dos_machine.h"

namespace kitpc {

// Function 56h with this in AL replaces a file of the new name (the kit's own form).
constexpr std::uint8_t rename_replacing = 0xFF;

// The registers of one DOS call with its pointer arguments as host
// pointers: DS:DX (a name or a buffer), DS:SI (function 47h's directory,
// 29h's text), ES:DI (function 56h's new name, 29h's FCB). Function 2Fh
// answers the disk transfer address in `es_bx`; function 4Bh takes the
// command tail of its parameter block in `command_tail` (a count byte, the
// text, CR). On return `carry` is set and AX holds the error code when the
// call failed; `zero` is the zero flag (06h: no key waiting).
struct DosCall {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false, zero = false;
  void* ds_dx = nullptr;
  void* ds_si = nullptr;
  void* es_di = nullptr;
  void* es_bx = nullptr;
  const void* command_tail = nullptr;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx & 0xFF); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
};

// Serves one of the kernel's functions (characters, disks and files, FCBs,
// the clock, the country, programs) on `files`. Functions the kernel does
// not have come back with carry and error 1.
void dos_call(DosFiles& files, DosCall& call);

// The whole of interrupt 0x21 on `machine`: Ctrl-C looked for first, as
// DOS does; the vectors (25h, 35h), the break setting (33h), the memory
// (48h, 49h, 4Ah) and the end of the program (4Ch); every other function
// the kernel's, its pointers found through the segment registers. Any
// function DOS does not have comes back with carry and AX 1.
void int21(DosMachine& machine, DosRegisters& registers);

}  // namespace kitpc
