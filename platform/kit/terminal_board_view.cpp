/*
 * Prints one line about the simulated board, taken from a single snapshot of its store.
 */
#include <cstdio>

#include "kit/kit_commands.h"
#include "ports/board_store.h"

namespace kitpc {

int run_terminal_board_view(const Config& config) {
  const std::string spec = config.board;
  // A bare "sim:" is only four characters long and falls to the default path.
  BoardStore store(spec.size() > 4 && spec.substr(0, 4) == "sim:" ? spec.substr(4) : BoardStore::default_path());
  const BoardState s = store.snapshot();
  std::printf("board %s: data %02x status %02x module %.*s\n", store.path().c_str(), s.data, status_byte(s),
              static_cast<int>(module_name(s.module).size()), module_name(s.module).data());
  return 0;
}

}  // namespace kitpc
