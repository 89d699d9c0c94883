// The interrupt vectors of the virtual PC: one handler for each vector the
// machine serves, replaceable by a program through setvect.
#pragma once

#include "dos.h"

namespace kitpc {

// The vector of interrupt `intno`, taken as the byte of an INT instruction;
// null where the interrupt returns at once.
interrupt_handler& interrupt_vector(int intno);

}  // namespace kitpc
