#include "ports/board_choice.h"

#include "ports/sim_board.h"

namespace kitpc {

// A headless run without a board file has a board of its own; a run that is
// seen shares the board file with `kit board`.
OpenedBoard open_sim_board(const std::string& where, bool unseen) {
  OpenedBoard opened;
  if (!where.empty()) opened.store = std::make_shared<BoardStore>(where);
  else if (unseen) opened.store = std::make_shared<BoardStore>();
  else opened.store = std::make_shared<BoardStore>(BoardStore::default_path());
  opened.store->claim_for_program();  // one program per board file; views alongside
  opened.board = std::make_unique<SimBoard>(opened.store);
  return opened;
}

std::string board_forms() {
  const std::span<const BoardBackend> backends = board_backends();
  std::string forms;
  for (std::size_t i = 0; i < backends.size(); ++i) {
    if (i) forms += i + 1 == backends.size() ? " or " : ", ";
    forms += std::string(backends[i].name) + "[:" + std::string(backends[i].place) + "]";
  }
  return forms;
}

std::optional<BoardChoice> parse_board_choice(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::string_view name = text.substr(0, colon);
  for (const BoardBackend& backend : board_backends()) {
    if (backend.name != name) continue;
    BoardChoice choice;
    choice.kind = backend.kind;
    if (colon != std::string_view::npos) choice.where = std::string(text.substr(colon + 1));
    return choice;
  }
  return std::nullopt;
}

OpenedBoard open_board(const BoardChoice& choice, bool unseen) {
  for (const BoardBackend& backend : board_backends())
    if (backend.kind == choice.kind) return backend.open(choice.where, unseen);
  return {};
}

}  // namespace kitpc
