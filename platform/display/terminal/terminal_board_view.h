// `kit board` in a terminal: the simulated board's latch, status and module
// drawn live, and its five switches worked from the keyboard.
#pragma once

#include "ports/board_store.h"

namespace kitpc {

// Shows `store`'s board until the user leaves (q or Esc) or a signal asks
// the view to; returns the exit code, 0.
int run_terminal_board_view(BoardStore& store);

}  // namespace kitpc
