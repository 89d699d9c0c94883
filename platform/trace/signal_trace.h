// A VCD of the parallel port's lines over a run: D0..D7 and status bits 3..7,
// with the run's timestamps, for GTKWave or PulseView; and at its end, beside
// it, a GTKWave save file that shows them, with their buses, in order.
#pragma once

#include <cstdint>
#include <string>

#include "base/output_file.h"

namespace kitpc {

// The save file beside the trace at `trace_path`: its name with .gtkw.
std::string save_file_path(const std::string& trace_path);

class SignalTrace {
 public:
  // `initial_data` is the latch as the run found it. Throws EnvironmentError.
  SignalTrace(const std::string& path, std::uint8_t initial_data);
  SignalTrace(const SignalTrace&) = delete;
  SignalTrace& operator=(const SignalTrace&) = delete;

  // The data lines now carry `value`.
  void data(std::int64_t time_us, std::uint8_t value);
  // The status port was read as `value`. The input lines are known only when
  // the program looks at them, so that is when they change in the trace.
  void status(std::int64_t time_us, std::uint8_t value);
  // The end of the run: the trace and its save file written out; false,
  // with one line said, when either could not be written.
  bool close(std::int64_t time_us);
  void flush_if_due() { file_.flush_if_due(); }
  void flush() { file_.flush(); }

 private:
  void begin(std::uint8_t status);
  void at(std::int64_t time_us);
  void changes(std::uint8_t before, std::uint8_t after, int first_bit, int last_bit, char first_id);

  std::string path_;
  OutputFile file_;
  std::uint8_t data_;
  std::uint8_t status_ = 0;
  bool begun_ = false;
  std::int64_t last_time_us_ = -1;
};

}  // namespace kitpc
