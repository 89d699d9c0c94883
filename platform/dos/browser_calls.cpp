// The browser's file system belongs to the page alone, which runs one thing
// at a time: what the kernel does in one step is done here in two.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "dos/kernel_calls.h"

namespace kitpc {

// No openat2: the walk that follows no link confines every path.
int kernel_open_beneath(int, const char*, int, int) {
  errno = ENOSYS;
  return -1;
}

int kernel_rename(int old_dir, const char* old_name, int new_dir, const char* new_name, bool replace) {
  struct stat there {};
  if (!replace && ::fstatat(new_dir, new_name, &there, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(old_dir, old_name, new_dir, new_name);
}

// No extended attributes: DOS's hidden, system and archive bits are
// accepted and dropped, as on a host file system without them.
long kernel_get_attribute_at(int, const char*, const char*, char*, unsigned long) {
  errno = ENOTSUP;
  return -1;
}

int kernel_set_attribute(int, const char*, const char*, unsigned long) {
  errno = ENOTSUP;
  return -1;
}

int kernel_remove_attribute(int, const char*) {
  errno = ENOTSUP;
  return -1;
}

}  // namespace kitpc
