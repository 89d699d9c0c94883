#include "base/parse.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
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

std::optional<double> parse_decimal(std::string_view text) {
  // strtod, in the C locale the kit runs in, after a check of the characters
  // that keeps out what from_chars would not read (a plus, hex, blanks).
  if (text.empty() || text[0] == '+') return std::nullopt;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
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
  const double value = parse_decimal(number).value_or(-1);
  if (!(value >= 0) || !std::isfinite(value)) throw UsageError("not a time: " + printable(text));
  // Compared before rounding, so that no conversion can overflow.
  const double us = value * scale;
  if (!(us <= static_cast<double>(max_time_us)))
    throw UsageError("time beyond the longest run (1000000000s): " + printable(text));
  return static_cast<std::int64_t>(std::llround(us));
}

}  // namespace kitpc
