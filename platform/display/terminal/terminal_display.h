// The text screen in an ANSI terminal of at least 80x25, and its keyboard.
#pragma once

#include <memory>

#include "display/display.h"

namespace kitpc {

// Throws UsageError when there is no terminal or it is too small.
std::unique_ptr<Display> make_terminal_display(Machine& machine);

}  // namespace kitpc
