// DOS's file functions of interrupt 0x21 (the machine's DosFiles), for the
// interrupt's handler.
#pragma once

#include "dos.h"

namespace kitpc {

// Serves a file function of DOS (AH) with the registers `r` and the segment
// registers of the last intdosx; false when AH is none of them.
bool dos_file_function(REGS& r);

// Functions 25h (the handler at DS:DX becomes vector AL) and 35h (vector
// AL's handler in ES:BX), on the table getvect and setvect use.
void dos_vector_function(REGS& r);

}  // namespace kitpc
