// A file a run writes as it goes (the log, the trace): buffered, written out
// at least every 100 ms of real time and at every end of the process, a
// fatal signal included, so that a run that is killed keeps what happened.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace kitpc {

// Creates or truncates `path` for writing and gives its descriptor, or -1
// with errno set. The open never waits: a FIFO with no reader is refused
// with ENXIO instead of blocking the run for ever.
int open_output(const std::string& path);
// errno's text, but for ENXIO from open_output the reason in the user's terms.
std::string output_error(int error);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or truncates `path`; throws EnvironmentError naming `what`.
  void open(const std::string& path, const std::string& what);
  bool is_open() const { return fd_ >= 0; }
  void printf(const char* format, ...) __attribute__((format(__printf__, 2, 3)));
  void vprintf(const char* format, va_list args) __attribute__((format(__printf__, 2, 0)));
  void write(const char* text, std::size_t size);
  // Writes out what is buffered when the last write out is 100 ms old.
  void flush_if_due();
  void flush();
  // Writes out and closes; false (with one line on stderr, once) when any
  // write failed.
  bool close();

  // From a fatal signal's handler: writes out every open file's buffer,
  // with async-signal-safe calls only.
  static void flush_all_on_signal();

 private:
  void write_out();

  static constexpr std::size_t capacity = 16384;
  int fd_ = -1;
  std::string path_, what_;
  char buffer_[capacity];
  // Only grows between write outs; a signal handler writes out [0, used_).
  volatile std::size_t used_ = 0;
  long long last_flush_ns_ = 0;
  int error_ = 0;  // the errno of the first failed write
};

}  // namespace kitpc
