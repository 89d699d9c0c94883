// DOS as the process's programs reach it: the machine as DOS sees it (its
// files, memory, keyboard, console, and the program's vectors and far
// pointers), and the handlers of the vectors DOS answers itself, which
// hand the registers to dos/.
#pragma once

#include "dos.h"
#include "dos/dos_machine.h"
#include "machine/machine.h"

namespace kitpc {

// The process's machine as DOS sees it.
DosMachine& program_dos();
// Made once, for the process's machine, as soon as it is built.
void connect_program_dos(Machine& machine);

// The handlers of interrupts 0x21 (DOS's functions, with the segment
// registers of the last intdosx), 0x23 (Ctrl-C ends the program) and 0x24
// (the critical error's question).
void dos_functions_handler(REGS* regs);
void ctrl_c_handler(REGS* regs);
void critical_error_handler(REGS* regs);

}  // namespace kitpc
