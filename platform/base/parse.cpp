#include "base/parse.h"

#include <charconv>
#include <cmath>
#include <string>

#include "base/errors.h"
#include "base/printable.h"

namespace kitpc {

std::optional<int> parse_integer(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t parse_time(std::string_view text) {
  std::string_view number = text;
  double scale = 1000.0;  // plain numbers are milliseconds
  if (number.size() > 2 && number.substr(number.size() - 2) == "ms") {
    number.remove_suffix(2);
  } else if (number.size() > 1 && number.back() == 's') {
    number.remove_suffix(1);
    scale = 1000000.0;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !(value >= 0) ||
      !std::isfinite(value))
    throw UsageError("not a time: " + printable(text));
  // Compared before rounding, so that no conversion can overflow.
  const double us = value * scale;
  if (!(us <= static_cast<double>(max_time_us)))
    throw UsageError("time beyond the longest run (1000000000s): " + printable(text));
  return static_cast<std::int64_t>(std::llround(us));
}

}  // namespace kitpc
