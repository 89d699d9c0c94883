#include "dos/dos_time.h"

#include <optional>

namespace kitpc {

void dos_date_time(std::time_t mtime, std::uint16_t& date, std::uint16_t& time) {
  std::tm t{};
  localtime_r(&mtime, &t);
  if (t.tm_year < 80) t = std::tm{.tm_sec = 0, .tm_min = 0, .tm_hour = 0, .tm_mday = 1, .tm_mon = 0, .tm_year = 80};
  if (t.tm_year > 80 + 127)
    t = std::tm{.tm_sec = 58, .tm_min = 59, .tm_hour = 23, .tm_mday = 31, .tm_mon = 11, .tm_year = 80 + 127};
  date = static_cast<std::uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  time = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

std::time_t host_time(std::uint16_t date, std::uint16_t time) {
  std::tm t{};
  t.tm_year = 80 + (date >> 9);
  t.tm_mon = ((date >> 5) & 0x0F) - 1;
  t.tm_mday = date & 0x1F;
  t.tm_hour = time >> 11;
  t.tm_min = (time >> 5) & 0x3F;
  t.tm_sec = (time & 0x1F) * 2;
  t.tm_isdst = -1;
  // mktime reads the zone's rules again on every call. Where the clock's
  // offset stays the same for a day either side, the local time has that
  // one answer, found with the rules already read; near a change of the
  // offset mktime decides.
  std::tm as_utc = t;
  const std::time_t fields = timegm(&as_utc);
  const auto offset_at = [](std::time_t when) -> std::optional<long> {
    std::tm local{};
    return localtime_r(&when, &local) ? std::optional<long>(local.tm_gmtoff) : std::nullopt;
  };
  constexpr std::time_t day_and_more = 26 * 3600;  // beyond any zone's offset
  if (const std::optional<long> offset = offset_at(fields)) {
    const std::time_t guess = fields - *offset;
    const std::optional<long> now = offset_at(guess);
    if (now && now == offset_at(guess - day_and_more) && now == offset_at(guess + day_and_more)) return fields - *now;
  }
  return std::mktime(&t);
}

}  // namespace kitpc
