// Which board a run uses, as --board names it: sim[:FILE], ppdev[:DEVICE]
// or ioport[:BASE].
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kitpc {

struct BoardChoice {
  enum class Kind { sim, ppdev, ioport };
  Kind kind = Kind::sim;
  std::string where;  // the board file, the device or the base address; empty: the default
};

// Null for anything but the three forms.
std::optional<BoardChoice> parse_board_choice(std::string_view text);

}  // namespace kitpc
