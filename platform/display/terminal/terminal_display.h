// The text screen in an ANSI terminal of at least 80x25, and its keyboard.
#pragma once

#include <memory>

#include "clock/clock.h"
#include "display/display.h"
#include "ports/board_store.h"

namespace kitpc {

// Throws EnvironmentError when there is no terminal or it is too small.
// With the simulated board's store, a rest ends when another process
// changes the board.
std::unique_ptr<Display> make_terminal_display(Clock& clock, BoardStore* board_store = nullptr);

}  // namespace kitpc
