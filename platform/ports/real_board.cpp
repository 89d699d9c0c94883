#include "ports/real_board.h"

#include <charconv>

namespace kitpc {

int parse_port_base(std::string_view text) {
  const std::string given(text);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value <= 0 || value > 0xFFFD)
    throw BoardError("not a port address: " + given);
  return value;
}

}  // namespace kitpc
