// DOS's date and time words (the date's year from 1980, month, day; the
// time's hours, minutes, seconds halved) and the host's times.
#pragma once

#include <cstdint>
#include <ctime>

namespace kitpc {

// A host time as DOS's date and time words, in local time; before 1980 is
// 1 January 1980, after 2107 its last second.
void dos_date_time(std::time_t mtime, std::uint16_t& date, std::uint16_t& time);
std::time_t host_time(std::uint16_t date, std::uint16_t time);

}  // namespace kitpc
