/*
 * Opens a path beneath a directory in two stages: the text of the path is checked first, then the
 * kernel's openat2 resolves it, or a walk by components where that call does not exist. The choice
 * is kept in one flag shared by all callers. Descriptors travel in HostFd, so each intermediate
 * directory is closed as the walk moves on.
 */
#include "dos/beneath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "dos/kernel_calls.h"

namespace kitpc {

HostFd& HostFd::operator=(HostFd&& other) noexcept {
  // Without this test, moving an object to itself would close its descriptor and keep the dead
  // number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

HostFd::~HostFd() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

bool openat2_used = true;

bool safe_relative(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  // "." is accepted only as the whole path; "a/./b" and "a/../b" are refused below.
  if (path == ".") return true;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return true;
}

// The careful walk for kernels without openat2: every directory on the way
// opened with O_NOFOLLOW, the last component too.
HostFd walk_without_links(int root, const std::string& relative, int flags, int mode) {
  if (relative == ".") return HostFd(::openat(root, ".", flags | O_CLOEXEC, mode));
  // `root` stays the caller's: the walk starts from a descriptor of its own, which HostFd can
  // close.
  HostFd dir(::openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string_view rest = relative;
  while (dir) {
    const std::size_t slash = rest.find('/');
    const std::string part(rest.substr(0, slash));
    if (slash == std::string_view::npos)
      return HostFd(::openat(dir.get(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    dir = HostFd(::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    rest.remove_prefix(slash + 1);
  }
  return dir;
}

}  // namespace

HostFd open_beneath(int root, const std::string& relative, int flags, int mode) {
  if (!safe_relative(relative)) {
    errno = EINVAL;
    return HostFd();
  }
  if (openat2_used) {
    const int fd = kernel_open_beneath(root, relative.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0) return HostFd(static_cast<int>(fd));
    // Only a missing system call leads to the walk. Any other error is the answer, with errno left
    // for the caller.
    if (errno != ENOSYS) return HostFd();
    openat2_used = false;
  }
  return walk_without_links(root, relative, flags, mode);
}

void use_openat2(bool use) { openat2_used = use; }

}  // namespace kitpc
