// A VCD of the parallel port's lines over a run: D0..D7 and status bits 3..7,
// with the run's timestamps, for GTKWave or PulseView.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kitpc {

class SignalTrace {
 public:
  explicit SignalTrace(const std::string& path);  // throws UsageError
  ~SignalTrace();
  SignalTrace(const SignalTrace&) = delete;
  SignalTrace& operator=(const SignalTrace&) = delete;

  // The data lines now carry `value`.
  void data(std::int64_t time_us, std::uint8_t value);
  // The status port was read as `value`.
  void status(std::int64_t time_us, std::uint8_t value);
  // The end of the run.
  void close(std::int64_t time_us);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace kitpc
