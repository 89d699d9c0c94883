/*
 * Wraps a handful of Linux system calls: opening beneath a directory, renaming, and reading,
 * setting and removing extended attributes. Each hands the kernel's answer straight back, with
 * errno left for the caller. Only the attribute read keeps state: once the kernel turns out to
 * lack getxattrat, later reads go through /proc.
 */
#include "dos/kernel_calls.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace kitpc {

int kernel_open_beneath(int root, const char* relative, int flags, int mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  // Unlike open, openat2 fails with EINVAL when a mode comes without a creating flag, so a plain
  // open must send 0.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? static_cast<std::uint64_t>(mode) : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, root, relative, &how, sizeof how));
}

int kernel_rename(int old_dir, const char* old_name, int new_dir, const char* new_name, bool replace) {
  // The kernel tests and renames in one step, so no file can appear in between; an existing name
  // gives EEXIST.
  return ::renameat2(old_dir, old_name, new_dir, new_name, replace ? 0 : RENAME_NOREPLACE);
}

// The kernel's getxattrat where it has one, else the same through the
// directory's /proc link.
#if !defined(SYS_getxattrat) && (defined(__x86_64__) || defined(__aarch64__))
#define SYS_getxattrat 464  // Linux 6.13; older C libraries do not name it
#endif
long kernel_get_attribute_at(int dir, const char* name, const char* attribute, char* value, unsigned long size) {
#ifdef SYS_getxattrat
  static bool have_getxattrat = true;
  if (have_getxattrat) {
    struct {
      std::uint64_t value;
      std::uint32_t size, flags;
    } args{reinterpret_cast<std::uintptr_t>(value), static_cast<std::uint32_t>(size), 0};
    const long n = ::syscall(SYS_getxattrat, dir, name, AT_SYMLINK_NOFOLLOW, attribute, &args, sizeof args);
    // Only ENOSYS leads to the fallback; another error, such as ENODATA, is the answer itself.
    if (n >= 0 || errno != ENOSYS) return n;
    have_getxattrat = false;
  }
#endif
  const std::string at = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
  return ::lgetxattr(at.c_str(), attribute, value, size);
}

int kernel_set_attribute(int fd, const char* name, const char* value, unsigned long size) {
  return ::fsetxattr(fd, name, value, size, 0);
}

int kernel_remove_attribute(int fd, const char* name) { return ::fremovexattr(fd, name); }

}  // namespace kitpc
