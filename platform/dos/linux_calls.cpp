#include "dos/kernel_calls.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>

namespace kitpc {

int kernel_open_beneath(int root, const char* relative, int flags, int mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? static_cast<std::uint64_t>(mode) : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, root, relative, &how, sizeof how));
}

int kernel_rename(int old_dir, const char* old_name, int new_dir, const char* new_name, bool replace) {
  return ::renameat2(old_dir, old_name, new_dir, new_name, replace ? 0 : RENAME_NOREPLACE);
}

int kernel_watch_open() { return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

int kernel_watch_add(int watch, const char* path, unsigned mask) { return ::inotify_add_watch(watch, path, mask); }

long kernel_get_attribute(const char* path, const char* name, char* value, unsigned long size) {
  return ::lgetxattr(path, name, value, size);
}

int kernel_set_attribute(int fd, const char* name, const char* value, unsigned long size) {
  return ::fsetxattr(fd, name, value, size, 0);
}

int kernel_remove_attribute(int fd, const char* name) { return ::fremovexattr(fd, name); }

}  // namespace kitpc
