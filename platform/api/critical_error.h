// DOS's critical errors, its single floppy drive and its break checking, as
// DOS's own code meets them: the file functions call critical_error when a
// disk cannot do what they ask, and ensure_floppy_letter before they use
// drive A: or B:.
#pragma once

#include <cstdint>

#include "dos.h"
#include "dos/dos_files.h"

namespace kitpc {

// Where on the disk the error happened (bits 1-2 of AH).
enum class DiskArea : std::uint8_t { system = 0, fat = 1, directory = 2, data = 3 };
// The device's error codes DOS hands the handler in DI.
constexpr int critical_write_protected = 0, critical_not_ready = 2, critical_sector_not_found = 8;
// The DOS error a call returns after its critical error was failed.
constexpr std::uint16_t error_fail_on_int24 = 83;

// A critical error on `drive` (0 A:, 1 B:, ...): calls the program's
// interrupt 0x24 handler with AH (bit 0 writing, bits 1-2 the area, bits 3-4
// fail and retry allowed), AL the drive and DI the error code, as DOS does;
// with none installed DOS asks on the screen. Returns retry, fail or ignore
// for the caller to act on (an ignore or fail that is not allowed counts as
// fail, as in DOS 3.3); an abort ends the program with exit code
// exit_aborted and does not return.
CriticalAnswer critical_error(int drive, bool writing, int error_code, DiskArea area = DiskArea::data);
constexpr int exit_aborted = 1;

// With one floppy drive, A: and B: share it and the byte at 0000:0504 says
// which of the two it is now; naming the other one first asks the user to
// insert its diskette and waits for a key, as DOS does. Any other drive, or
// two floppy drives, asks nothing.
void ensure_floppy_letter(int drive);

// DOS's own handlers: the question of a critical error with no handler of
// the program's (interrupt 0x24), and the end of the program on Ctrl-C
// (interrupt 0x23), with exit code exit_aborted.
void dos_critical_error_question(REGS* regs);
void dos_ctrl_c(REGS* regs);
// Interrupt 0x21 function 33h: get (AL 0) or set (AL 1) the break checking
// in DL; AL 5 gives the boot drive (3, C:).
void dos_break_function(REGS& regs);
// What DOS does on entering a function: with a Ctrl-C waiting (always for
// the character functions 01h to 0Ch, for every other one when break
// checking is on) it takes the key, shows ^C and calls interrupt 0x23.
void dos_check_break(const REGS& regs);

}  // namespace kitpc
