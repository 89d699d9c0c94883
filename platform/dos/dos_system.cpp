// DOS's own state beside the files: its clock, its version, the verify
// flag, the country's conventions, the last error and the program's PSP.
#include <cstring>
#include <ctime>

#include "dos/dos_files.h"

namespace kitpc {

namespace {

constexpr std::int64_t us_per_second = 1'000'000, seconds_per_day = 86'400;
constexpr std::int64_t dos_epoch = 315'532'800;  // 1 January 1980, 00:00, in seconds from 1970

// What DOS 3.3 says of an error: its class, the action it suggests and
// where it happened.
struct ErrorDetail {
  std::uint8_t error_class, action, locus;
};
enum : std::uint8_t {
  out_of_resource = 1,
  temporary = 2,
  authorization = 3,
  application = 7,
  not_found = 8,
  locked = 10,
  media = 11,
  already_exists = 12,
  unknown_class = 13
};
enum : std::uint8_t { retry = 1, delayed_retry = 2, user = 3, abort = 4, retry_after_user = 7 };
enum : std::uint8_t { unknown_locus = 1, block_device = 2, memory = 5 };

ErrorDetail detail_of(DosError e) {
  switch (e) {
    case dos_invalid_function: return {application, abort, unknown_locus};
    case dos_file_not_found:
    case dos_path_not_found:
    case dos_no_more_files:
    case dos_invalid_drive: return {not_found, user, block_device};
    case dos_too_many_open_files: return {out_of_resource, abort, unknown_locus};
    case dos_access_denied:
    case dos_remove_current_directory: return {authorization, user, block_device};
    case dos_invalid_handle:
    case dos_invalid_access_code: return {application, abort, unknown_locus};
    case dos_insufficient_memory: return {out_of_resource, abort, memory};
    case dos_invalid_memory_address: return {application, abort, memory};
    case dos_not_same_device: return {unknown_class, user, block_device};
    case dos_write_protected: return {media, retry_after_user, block_device};
    case dos_drive_not_ready: return {temporary, retry_after_user, block_device};
    case dos_sector_not_found: return {media, abort, block_device};
    case dos_lock_violation: return {locked, delayed_retry, block_device};
    case dos_file_exists: return {already_exists, user, block_device};
    default: return {unknown_class, abort, unknown_locus};
  }
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : days[month - 1];
}

// The USA's conventions as function 38h gives them: month-day-year, "$"
// before the amount with two decimals, "," thousands, "." decimals, "-"
// between a date's parts, ":" a time's, the 12-hour clock, "," between a
// list's items.
#pragma pack(push, 1)
struct CountryInfo {
  std::uint16_t date_format = 0;
  char currency[5] = "$";
  char thousands[2] = ",", decimal[2] = ".", date_separator[2] = "-", time_separator[2] = ":";
  std::uint8_t currency_format = 0, currency_digits = 2, time_format = 0;
  std::uint32_t case_map = 0;  // no routine to call
  char list_separator[2] = ",";
  std::uint8_t reserved[10] = {};
};
#pragma pack(pop)
static_assert(sizeof(CountryInfo) == 34);
constexpr std::uint16_t usa = 1;

}  // namespace

namespace {
// DOS's clock: microseconds from 1970 as local time, and its broken-down form.
struct Clock {
  std::int64_t now_us, seconds;
  std::tm t;
};
Clock clock_at(std::int64_t now_us) {
  Clock c{now_us, now_us / us_per_second, {}};
  const std::time_t whole = static_cast<std::time_t>(c.seconds);
  gmtime_r(&whole, &c.t);
  return c;
}
}  // namespace

std::int64_t DosFiles::now_us() {
  return (local_time_us ? local_time_us() : dos_epoch * us_per_second) + clock_offset_us_;
}

DosFiles::Date DosFiles::date() {
  const std::tm t = clock_at(now_us()).t;
  return {static_cast<std::uint16_t>(t.tm_year + 1900), static_cast<std::uint8_t>(t.tm_mon + 1),
          static_cast<std::uint8_t>(t.tm_mday), static_cast<std::uint8_t>(t.tm_wday)};
}

bool DosFiles::set_date(int year, int month, int day) {
  const Clock now = clock_at(now_us());
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
    return false;
  std::tm wanted = now.t;
  wanted.tm_year = year - 1900;
  wanted.tm_mon = month - 1;
  wanted.tm_mday = day;
  const std::int64_t moved = static_cast<std::int64_t>(timegm(&wanted)) - now.seconds;
  clock_offset_us_ += moved * us_per_second;
  return true;
}

DosFiles::Time DosFiles::time() {
  const Clock now = clock_at(now_us());
  const std::int64_t hundredths = (now.now_us % us_per_second) / 10'000;
  return {static_cast<std::uint8_t>(now.t.tm_hour), static_cast<std::uint8_t>(now.t.tm_min),
          static_cast<std::uint8_t>(now.t.tm_sec), static_cast<std::uint8_t>(hundredths)};
}

bool DosFiles::set_time(int hour, int minute, int second, int hundredths) {
  const Clock now = clock_at(now_us());
  if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) return false;
  const std::int64_t day_start = now.now_us - (now.now_us % (seconds_per_day * us_per_second));
  const std::int64_t wanted = day_start + ((hour * 60 + minute) * 60 + second) * us_per_second + hundredths * 10'000;
  clock_offset_us_ += wanted - now.now_us;
  return true;
}

DosFiles::ExtendedError DosFiles::extended_error() const {
  const ErrorDetail d = detail_of(last_error_);
  return {last_error_, d.error_class, d.action, d.locus};
}

// Function 38h: only the USA (code 1, 0 the current one) is there.
DosError DosFiles::country(std::uint16_t code, bool setting, void* info, std::uint16_t& country_code) {
  if (code != 0 && code != usa) return dos_file_not_found;
  country_code = usa;
  if (setting) return dos_ok;
  if (!info) return dos_invalid_memory_address;
  const CountryInfo conventions;
  std::memcpy(info, &conventions, sizeof conventions);
  return dos_ok;
}

}  // namespace kitpc
