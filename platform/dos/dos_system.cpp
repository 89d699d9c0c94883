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
enum : std::uint8_t { out_of_resource = 1, temporary = 2, authorization = 3, application = 7, not_found = 8,
                      locked = 10, media = 11, already_exists = 12, unknown_class = 13 };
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

DosError DosFiles::system_call(DosCall& c) {
  // DOS's clock: seconds and microseconds from 1970 as local time.
  const std::int64_t machine_us = local_time_us ? local_time_us() : dos_epoch * us_per_second;
  const std::int64_t now_us = machine_us + clock_offset_us_;
  const std::int64_t seconds = now_us / us_per_second;
  const std::time_t whole = static_cast<std::time_t>(seconds);
  std::tm t{};
  gmtime_r(&whole, &t);
  switch (c.ah()) {
    case 0x2A:
      c.cx = static_cast<std::uint16_t>(t.tm_year + 1900);
      c.dx = static_cast<std::uint16_t>((t.tm_mon + 1) << 8 | t.tm_mday);
      c.set_al(static_cast<std::uint8_t>(t.tm_wday));
      return dos_ok;
    case 0x2B: {
      const int year = c.cx, month = c.dh(), day = c.dl();
      if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
        c.set_al(0xFF);
        return dos_ok;
      }
      std::tm wanted = t;
      wanted.tm_year = year - 1900;
      wanted.tm_mon = month - 1;
      wanted.tm_mday = day;
      const std::int64_t moved = static_cast<std::int64_t>(timegm(&wanted)) - seconds;
      clock_offset_us_ += moved * us_per_second;
      c.set_al(0);
      return dos_ok;
    }
    case 0x2C: {
      const std::int64_t hundredths = (now_us % us_per_second) / 10'000;
      c.cx = static_cast<std::uint16_t>(t.tm_hour << 8 | t.tm_min);
      c.dx = static_cast<std::uint16_t>(t.tm_sec << 8 | hundredths);
      return dos_ok;
    }
    case 0x2D: {
      const int hour = c.cx >> 8, minute = c.cx & 0xFF, second = c.dh(), hundredths = c.dl();
      if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) {
        c.set_al(0xFF);
        return dos_ok;
      }
      const std::int64_t day_start = now_us - (now_us % (seconds_per_day * us_per_second));
      const std::int64_t wanted =
          day_start + ((hour * 60 + minute) * 60 + second) * us_per_second + hundredths * 10'000;
      clock_offset_us_ += wanted - now_us;
      c.set_al(0);
      return dos_ok;
    }
    case 0x2E: verify_ = c.al() & 1; return dos_ok;
    case 0x54: c.set_al(verify_ ? 1 : 0); return dos_ok;
    case 0x30:  // 3.30, no OEM serial number
      c.ax = 0x1E03;
      c.bx = 0;
      c.cx = 0;
      return dos_ok;
    case 0x38: return country(c);
    case 0x59: {
      const ErrorDetail d = detail_of(last_error_);
      c.ax = last_error_;
      c.bx = static_cast<std::uint16_t>(d.error_class << 8 | d.action);
      c.cx = static_cast<std::uint16_t>(d.locus << 8 | (c.cx & 0xFF));
      return dos_ok;
    }
    case 0x62: c.bx = psp_segment; return dos_ok;
    default: return dos_invalid_function;
  }
}

// Function 38h: DX FFFFh sets the country, anything else asks for its
// conventions at DS:DX. Only the USA (code 1, AL 0 the current one) is there.
DosError DosFiles::country(DosCall& c) {
  const std::uint16_t code = c.al() == 0xFF ? c.bx : c.al();
  if (code != 0 && code != usa) return dos_file_not_found;
  c.bx = usa;
  if (c.dx == 0xFFFF) return dos_ok;
  if (!c.ds_dx) return dos_invalid_memory_address;
  const CountryInfo info;
  std::memcpy(c.ds_dx, &info, sizeof info);
  return dos_ok;
}

}  // namespace kitpc
