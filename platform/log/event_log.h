// The run's log: one event a line, the time in milliseconds with three
// decimals, a word and its arguments.
#pragma once

#include <cstdint>
#include <string>

#include "base/output_file.h"

namespace kitpc {

class EventLog {
 public:
  void open(const std::string& path);  // throws EnvironmentError

  bool enabled() const { return file_.is_open(); }
  void write(std::int64_t time_us, const char* format, ...) __attribute__((format(__printf__, 3, 4)));
  // From a fatal signal's handler: the line `text` at `time_us`, with
  // async-signal-safe work only.
  void write_on_signal(std::int64_t time_us, const char* text) noexcept;
  // Writes out what is buffered once the last write out is 100 ms old.
  void flush_if_due() { file_.flush_if_due(); }
  void flush() { file_.flush(); }
  // False, with one line said, when the log could not be written.
  bool close() { return file_.close(); }

 private:
  OutputFile file_;
};

}  // namespace kitpc
