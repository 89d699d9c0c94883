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

}  // namespace kitpc
