// The text screen in an ANSI terminal of at least 80x25, and its keyboard.
#pragma once

#include <memory>

#include "clock/clock.h"
#include "display/display.h"

namespace kitpc {

// Throws EnvironmentError when there is no terminal or it is too small.
std::unique_ptr<Display> make_terminal_display(Clock& clock);

}  // namespace kitpc
