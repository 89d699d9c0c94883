// Numbers and times as options, scripts and port addresses write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kitpc {

// A whole number: decimal, or hex after 0x.
std::optional<int> parse_integer(std::string_view text);

// A time as scripts and --until write it: 1500, 1500ms or 2.5s; in µs.
// Throws UsageError.
std::int64_t parse_time(std::string_view text);

}  // namespace kitpc
