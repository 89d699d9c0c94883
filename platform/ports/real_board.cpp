#include "ports/real_board.h"

#include <charconv>

namespace kitpc {

std::unique_ptr<Board> open_ppdev_board(const std::string& device) {
  throw BoardError("the ppdev board (" + device + ") is not available in this build");
}

std::unique_ptr<Board> open_ioport_board(int) { throw BoardError("the ioport board is not available in this build"); }

int parse_port_base(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value <= 0 || value > 0xFFFD)
    throw BoardError("not a port address: " + std::string(text));
  return value;
}

void release_real_board_on_signal() noexcept {}

}  // namespace kitpc
