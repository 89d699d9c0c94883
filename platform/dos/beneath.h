// Opening host files beneath a directory, so that no path, and no symbolic
// link met on the way, leads out of it.
#pragma once

#include <string>

namespace kitpc {

// A file descriptor that closes itself.
class HostFd {
 public:
  HostFd() = default;
  explicit HostFd(int fd) : fd_(fd) {}
  HostFd(HostFd&& other) noexcept : fd_(other.release()) {}
  HostFd& operator=(HostFd&& other) noexcept;
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  ~HostFd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Opens `relative` (host names joined by '/', or "." for the directory
// itself) beneath the directory `root` with open(2)'s `flags` and `mode`.
// The kernel resolves it with RESOLVE_BENEATH: a symbolic link that leads
// out of `root`, an absolute link and a "magic" /proc link all fail. Where
// the kernel has no openat2, it walks the path one component at a time and
// follows no symbolic link at all. Fails (errno set, an invalid HostFd) on
// an empty component, ".." or an absolute path.
HostFd open_beneath(int root, const std::string& relative, int flags, int mode = 0);

// Whether open_beneath asks the kernel's openat2 (true, until the kernel
// says it has none) or walks; the tests try both.
void use_openat2(bool use);

}  // namespace kitpc
