/*
 * Writes events as lines of text, each led by its time in milliseconds; while no file is open both
 * writers do nothing.
 */
#include "log/event_log.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace kitpc {

void EventLog::open(const std::string& path) { file_.open(path, "log"); }

void EventLog::write(std::int64_t time_us, const char* format, ...) {
  if (!file_.is_open()) return;
  file_.printf("%" PRId64 ".%03" PRId64 " ", time_us / 1000, time_us % 1000);
  va_list args;
  va_start(args, format);
  file_.vprintf(format, args);
  va_end(args);
  file_.write("\n", 1);
}

void EventLog::write_on_signal(std::int64_t time_us, const char* text) noexcept {
  if (!file_.is_open() || time_us < 0) return;
  // "MS.UUU TEXT\n", the digits made here: printf is not safe in a handler.
  char line[160];
  char digits[24];
  int n = 0;
  std::int64_t ms = time_us / 1000;
  // The digits come out lowest first and are reversed below: 1234567 us gives 4321, then
  // "1234.567". Testing at the end lets 0 ms still give one digit.
  do {
    digits[n++] = static_cast<char>('0' + ms % 10);
    ms /= 10;
  } while (ms > 0);
  std::size_t at = 0;
  while (n > 0) line[at++] = digits[--n];
  const std::int64_t us = time_us % 1000;
  line[at++] = '.';
  line[at++] = static_cast<char>('0' + us / 100);
  line[at++] = static_cast<char>('0' + us / 10 % 10);
  line[at++] = static_cast<char>('0' + us % 10);
  line[at++] = ' ';
  // One byte is held back for the newline, so a long text is cut.
  for (; *text && at < sizeof line - 1; ++text) line[at++] = *text;
  line[at++] = '\n';
  file_.write(line, at);
}

}  // namespace kitpc
