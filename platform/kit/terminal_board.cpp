// `kit board` in a terminal: the board the options name, shown by the
// terminal's board view.
#include <cstdio>
#include <exception>
#include <optional>

#include "display/terminal/terminal_board_view.h"
#include "kit/kit_commands.h"
#include "ports/board_choice.h"
#include "ports/board_store.h"

namespace kitpc {

int run_terminal_board_view(const Config& config) {
  const std::optional<BoardChoice> board = parse_board_choice(config.board);
  if (!board || board->kind != BoardChoice::Kind::sim) {
    std::fprintf(stderr, "kit: kit board shows the simulated board (--board sim or sim:FILE), not %s\n",
                 config.board.c_str());
    return 2;
  }
  try {
    BoardStore store(board->where.empty() ? BoardStore::default_path() : board->where);
    return run_terminal_board_view(store);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    return 2;
  }
}

}  // namespace kitpc
