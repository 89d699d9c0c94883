// Numbers and times as options, scripts and port addresses write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kitpc {

// A whole number: decimal, or hex after 0x.
std::optional<int> parse_integer(std::string_view text);

// A decimal number as from_chars reads one (digits, a point, an exponent; a
// leading minus, no plus), the whole of `text`; nothing otherwise.
std::optional<double> parse_decimal(std::string_view text);

// The longest time a run, a script or --until may name: 10^9 s, in µs.
constexpr std::int64_t max_time_us = 1'000'000'000'000'000LL;

// A time as scripts and --until write it: 1500, 1500ms or 2.5s; in µs, at
// most max_time_us. Throws UsageError.
std::int64_t parse_time(std::string_view text);

}  // namespace kitpc
