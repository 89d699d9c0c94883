// The boards a run can use, one row each, and which one --board names:
// sim[:FILE], ppdev[:DEVICE] or ioport[:BASE].
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ports/board_device.h"
#include "ports/board_store.h"

namespace kitpc {

struct BoardChoice {
  enum class Kind { sim, ppdev, ioport };
  Kind kind = Kind::sim;
  std::string where;  // the board file, the device or the base address; empty: the default
};

// A board opened for a run, with the simulated board's state (null on a
// real board).
struct OpenedBoard {
  std::unique_ptr<Board> board;
  std::shared_ptr<BoardStore> store;
};

struct BoardBackend {
  BoardChoice::Kind kind;
  std::string_view name;   // as --board names it
  std::string_view place;  // what may follow the colon, in the usage: FILE, DEVICE, BASE
  // Opens the board at `where`, empty for its default place. A run that no
  // one sees and that names no place (`unseen`) may have a board of its own.
  // Throws BoardError (or EnvironmentError) saying why.
  OpenedBoard (*open)(const std::string& where, bool unseen);
};

// The boards this build has (host_boards.cpp, or web_boards.cpp in the
// browser), in the order --board lists them.
std::span<const BoardBackend> board_backends();
// The simulated board: the board file at `where`, a board of its own for an
// unseen run, or the user's default board file.
OpenedBoard open_sim_board(const std::string& where, bool unseen);
// The forms --board takes, for a usage message: "sim[:FILE], ppdev[:DEVICE] or ioport[:BASE]".
std::string board_forms();

// Null for anything but the forms of the table.
std::optional<BoardChoice> parse_board_choice(std::string_view text);
OpenedBoard open_board(const BoardChoice& choice, bool unseen);

}  // namespace kitpc
