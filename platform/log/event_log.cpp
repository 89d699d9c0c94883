#include "log/event_log.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <stdexcept>

#include "base/errors.h"

namespace kitpc {

void EventLog::open(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) throw EnvironmentError("cannot write the log " + path + ": " + std::strerror(errno));
}

EventLog::~EventLog() {
  if (file_) std::fclose(file_);
}

void EventLog::write(std::int64_t time_us, const char* format, ...) {
  if (!file_) return;
  std::fprintf(file_, "%" PRId64 ".%03" PRId64 " ", time_us / 1000, time_us % 1000);
  va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
  std::fputc('\n', file_);
}

void EventLog::flush() {
  if (file_) std::fflush(file_);
}

}  // namespace kitpc
