// The machine as DOS sees it: its files and its memory, the break setting,
// the keys it looks at for Ctrl-C and reads for its questions, the console its own messages go to,
// and the program's interrupt vectors and far pointers, which the
// programs' side of the machine keeps. DOS's interrupts (0x21, and 0x23
// and 0x24 when DOS's own handlers answer them) are written on this view.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/dos_memory.h"

namespace kitpc {

// The registers of an interrupt: the general ones, the carry and the
// flags word, and the segment registers DS and ES.
struct DosRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, cflag = 0, flags = 0;
  std::uint16_t ds = 0, es = 0;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx & 0xFF); }
  void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | v << 8); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  void set_dl(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0xFF00) | v); }
};
// The zero flag in DosRegisters::flags.
constexpr std::uint16_t flag_zero = 0x0040;

// A segment and an offset.
struct FarPointer {
  std::uint16_t segment = 0, offset = 0;
};

class DosMachine {
 public:
  virtual DosFiles& files() = 0;
  virtual DosMemory& memory() = 0;
  // BREAK: Ctrl-C looked for on every DOS call, not only the character ones.
  virtual bool break_check() const = 0;
  virtual void set_break_check(bool on) = 0;
  // Whether a key is waiting; a poll, as the program's own kbhit is.
  virtual bool key_waiting() = 0;
  // The character of the key waiting, left waiting; none when none waits.
  virtual std::optional<std::uint8_t> waiting_character() = 0;
  // The character of a key taken from the keyboard, waited for as long as
  // it takes.
  virtual std::uint8_t read_key() = 0;
  // DOS's own words on the console, wherever standard output goes.
  virtual void say(std::string_view text) = 0;

  // Whether vector `number` has a handler, the program's or the machine's.
  virtual bool has_handler(int number) = 0;
  // Interrupt `number` as an INT instruction calls it, through its vector
  // (an empty one returns at once); the segment registers stay as they are.
  virtual void interrupt(int number, DosRegisters& registers) = 0;
  // Vector `number`'s handler as a far pointer, and a new one for it.
  virtual FarPointer vector(int number) = 0;
  virtual void set_vector(int number, FarPointer handler) = 0;
  // The host memory a far pointer names, null for none.
  virtual void* host_pointer(FarPointer pointer) = 0;
  // The far pointer of host memory.
  virtual FarPointer far_pointer(const void* pointer) = 0;

  // The BIOS's count of floppy drives, and with one the letter (0 A:, 1 B:)
  // it stands for now, kept in the low memory at 0000:0504.
  virtual int floppy_drives() = 0;
  virtual int floppy_letter() = 0;
  virtual void set_floppy_letter(int letter) = 0;

 protected:
  ~DosMachine() = default;
};

}  // namespace kitpc
