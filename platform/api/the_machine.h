// The virtual PC of this process, behind the operations of pc.h, graphics.h
// and dos.h.
#pragma once

#include <string>

#include "machine/machine.h"

namespace kitpc {

// Made on first use from the options `kit` passed: the clock, the board and
// the display are chosen and built here and handed to the machine. Bad
// options, and an environment that cannot give what they ask, end the
// process with a one-line error and code 2.
Machine& the_machine();

// `text` through the BIOS teletype, as DOS's standard output and DOS's own
// messages reach the screen: drawn in a graphics mode, a bell for each BEL.
void teletype_out(const std::string& text);

}  // namespace kitpc
