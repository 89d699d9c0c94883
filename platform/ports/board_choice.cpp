#include "ports/board_choice.h"

namespace kitpc {

std::optional<BoardChoice> parse_board_choice(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  BoardChoice choice;
  if (colon != std::string_view::npos) choice.where = std::string(text.substr(colon + 1));
  if (kind == "sim")
    choice.kind = BoardChoice::Kind::sim;
  else if (kind == "ppdev")
    choice.kind = BoardChoice::Kind::ppdev;
  else if (kind == "ioport")
    choice.kind = BoardChoice::Kind::ioport;
  else
    return std::nullopt;
  return choice;
}

}  // namespace kitpc
