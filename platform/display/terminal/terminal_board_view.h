// `kit board` in a terminal: the simulated board's latch, status and module
// drawn live, and its five switches worked from the keyboard.
#pragma once

#include <string>
#include <vector>

#include "ports/board_store.h"
#include "ports/line_analyser.h"

namespace kitpc {

// The analyser in text, as the board view shows it (in code page 437), one
// string a row: its state and marks; the data byte's values where they fit;
// D0..D7 and S3..S7, each column a stretch of time (upper half block: high,
// lower half: low, full block: the line changed in it); the divisions with
// the marks A and B under them.
constexpr int analyser_text_rows = 2 + LineAnalyser::line_count + 1;
constexpr int analyser_text_columns = 72;  // of time, after a label of four
std::vector<std::string> analyser_text(const LineAnalyser& view);

// Shows `store`'s board until the user leaves (q or Esc) or a signal asks
// the view to; returns the exit code, 0.
int run_terminal_board_view(BoardStore& store);

}  // namespace kitpc
