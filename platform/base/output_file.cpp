/*
 * Buffers a run's output and writes it to a descriptor when the buffer is full, when a write finds
 * the last write out old enough, on flush and on close. An open file also takes a slot in
 * open_files, through which a fatal signal's handler finds its buffer. The first failure is
 * remembered in error_, stops further writing, and is reported by close.
 */
#include "base/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/errors.h"
#include "base/printable.h"

namespace kitpc {

namespace {
constexpr long long flush_interval_ns = 100'000'000;

// The open files, for the signal handler.
std::array<std::atomic<OutputFile*>, 8> open_files{};

// Monotonic, so that setting the host's clock neither delays a flush nor hastens it.
long long monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Writes all of [data, data + size) unless the file refuses; the errno then.
int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as an I/O error, or this loop could spin for ever.
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}
}  // namespace

int open_output(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  // Writes wait as writes do: a FIFO's reader takes what comes at its pace.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string output_error(int error) { return error == ENXIO ? "a FIFO with no reader" : std::strerror(error); }

OutputFile::~OutputFile() { close(); }

void OutputFile::open(const std::string& path, const std::string& what) {
  close();
  fd_ = open_output(path);
  if (fd_ < 0) throw EnvironmentError("cannot write the " + what + " " + printable(path) + ": " + output_error(errno));
  path_ = path;
  what_ = what;
  used_ = 0;
  error_ = 0;
  last_flush_ns_ = monotonic_ns();
  for (auto& slot : open_files) {
    OutputFile* expected = nullptr;
    if (slot.compare_exchange_strong(expected, this)) break;
  }
}

// Fills the buffer piece by piece: with 16000 of 16384 bytes used, a text of 1000 puts in 384,
// writes out, and then buffers the other 616.
void OutputFile::write(const char* text, std::size_t size) {
  if (fd_ < 0) return;
  while (size > 0) {
    if (used_ == capacity) write_out();
    const std::size_t n = std::min(size, capacity - used_);
    std::memcpy(buffer_ + used_, text, n);
    // Raised after the copy, so that a signal arriving between the two finds no unfilled bytes
    // below used_.
    used_ = used_ + n;
    text += n;
    size -= n;
  }
  flush_if_due();
}

void OutputFile::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
}

void OutputFile::vprintf(const char* format, va_list args) {
  if (fd_ < 0) return;
  char line[512];
  va_list again;
  // The first vsnprintf uses up args, and a long line needs a second pass over them.
  va_copy(again, args);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  // The closing zero needs room too: 511 characters fit in `line`, 512 take the long way.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof line) {
    write(line, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    std::string long_line(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(long_line.data(), long_line.size(), format, again);
    write(long_line.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
}

void OutputFile::write_out() {
  if (used_ > 0 && error_ == 0) error_ = write_all(fd_, buffer_, used_);
  // Emptied even after a failure: the text is lost, but write() always gets room to go on.
  used_ = 0;
  last_flush_ns_ = monotonic_ns();
}

void OutputFile::flush_if_due() {
  if (fd_ >= 0 && used_ > 0 && monotonic_ns() - last_flush_ns_ >= flush_interval_ns) write_out();
}

void OutputFile::flush() {
  if (fd_ >= 0) write_out();
}

bool OutputFile::close() {
  if (fd_ < 0) return true;
  // The slot is given up before the descriptor closes, so the handler cannot write to a number
  // that another file may have taken.
  for (auto& slot : open_files) {
    OutputFile* expected = this;
    if (slot.compare_exchange_strong(expected, nullptr)) break;
  }
  write_out();
  // Linux has already released the descriptor when close reports EINTR, so that is not counted as
  // a failure.
  if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  fd_ = -1;
  if (error_ == 0) return true;
  std::fprintf(stderr, "kit: cannot write the %s %s: %s\n", what_.c_str(), printable(path_).c_str(),
               std::strerror(error_));
  return false;
}

void OutputFile::flush_all_on_signal() {
  for (auto& slot : open_files) {
    OutputFile* file = slot.load();
    if (!file || file->fd_ < 0) continue;
    const int saved = errno;
    write_all(file->fd_, file->buffer_, file->used_);
    // Emptied so that a later flush does not write the same bytes twice.
    file->used_ = 0;
    errno = saved;
  }
}

}  // namespace kitpc
