/*
 * Turns text into a port address within 1..0xFFFD, so that base + 2 still fits 16 bits.
 */
#include "ports/real_board.h"

#include "base/parse.h"

namespace kitpc {

int parse_port_base(std::string_view text) {
  const std::optional<int> value = parse_integer(text);
  if (!value || *value <= 0 || *value > 0xFFFD) throw BoardError("not a port address: " + std::string(text));
  return *value;
}

}  // namespace kitpc
