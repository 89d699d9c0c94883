// The run's log: one event a line, the time in milliseconds with three
// decimals, a word and its arguments.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kitpc {

class EventLog {
 public:
  EventLog() = default;
  void open(const std::string& path);  // throws UsageError
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  bool enabled() const { return file_ != nullptr; }
  void write(std::int64_t time_us, const char* format, ...) __attribute__((format(__printf__, 3, 4)));
  void flush();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace kitpc
