// DOS's critical errors, its single floppy drive, Ctrl-C and its own
// handlers of interrupts 0x23 and 0x24, as DOS's code meets them: the file
// functions call critical_error when a disk cannot do what they ask, and
// ensure_floppy_letter before they use drive A: or B:.
#pragma once

#include <cstdint>

#include "dos/dos_files.h"
#include "dos/dos_machine.h"

namespace kitpc {

// Where on the disk the error happened (bits 1-2 of AH).
enum class DiskArea : std::uint8_t { system = 0, fat = 1, directory = 2, data = 3 };
// The device's error codes DOS hands the handler in DI.
constexpr int critical_write_protected = 0, critical_not_ready = 2, critical_sector_not_found = 8;
// The DOS error a call returns after its critical error was failed.
constexpr std::uint16_t error_fail_on_int24 = 83;
// The exit code of a program ended by Ctrl-C or an abort.
constexpr int exit_aborted = 1;

// A critical error on `drive` (0 A:, 1 B:, ...): calls interrupt 0x24 with
// AH (bit 0 writing, bits 1-2 the area, bits 3-4 fail and retry allowed),
// AL the drive and DI the error code, as DOS does. Returns retry, fail or
// ignore for the caller to act on (an ignore or fail that is not allowed
// counts as fail, as in DOS 3.3, and so does an empty vector); an abort
// ends the program with exit code exit_aborted and does not return.
CriticalAnswer critical_error(DosMachine& machine, int drive, bool writing, int error_code,
                              DiskArea area = DiskArea::data);

// With one floppy drive, A: and B: share it and the byte at 0000:0504 says
// which of the two it is now; naming the other one first asks the user to
// insert its diskette and waits for a key, as DOS does. Any other drive, or
// two floppy drives, asks nothing.
void ensure_floppy_letter(DosMachine& machine, int drive);

// DOS's own handler of interrupt 0x24: the question "Abort, Retry, Fail?"
// on the console, the answer in AL.
void critical_error_question(DosMachine& machine, DosRegisters& registers);
// DOS's own handler of interrupt 0x23: the program ends with exit_aborted.
[[noreturn]] void end_on_ctrl_c();

// What DOS does on entering a function: with a Ctrl-C waiting (always for
// the character functions 01h to 0Ch, for every other one when break
// checking is on) it takes the key, shows ^C and calls interrupt 0x23.
void check_break(DosMachine& machine, const DosRegisters& registers);

// The file services wired to `machine`: their critical errors asked
// through interrupt 0x24, the single floppy drive and its question, Ctrl-C
// read by a character function through interrupt 0x23.
void connect_machine(DosFiles& files, DosMachine& machine);

}  // namespace kitpc
