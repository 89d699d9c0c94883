// Every program of the kit: its family, a line about it, the board module it
// is written for, and how it is worked.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ports/board_state.h"

namespace kitpc {

struct ProgramInfo {
  std::string_view name;
  std::string_view family;
  std::string_view summary;
  std::optional<Module> module;  // none: the program does not use the board
  bool graphics;
  std::string_view help;         // what the exercise does and what works it
  // Runs in a console window (conwin/console_window.h) rather than on the
  // full PC screen.
  bool console_window = false;
};

std::span<const ProgramInfo> catalogue();
const ProgramInfo* find_program(std::string_view name);

}  // namespace kitpc
