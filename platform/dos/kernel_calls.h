// The few calls of Linux's own that DOS's disks use, which the browser's file
// system lacks: linux_calls.cpp makes them, browser_calls.cpp stands in.
#pragma once

namespace kitpc {

// openat2 with RESOLVE_BENEATH: a descriptor, or -1 with errno (ENOSYS where
// the kernel, or the browser, has none).
int kernel_open_beneath(int root, const char* relative, int flags, int mode);
// renameat2, over a file of the new name only when `replace`: 0, or -1 with errno.
int kernel_rename(int old_dir, const char* old_name, int new_dir, const char* new_name, bool replace);
// An extended attribute of the entry `name` in the open directory `dir`, its
// link not followed: its value's length, or -1 with errno (ENOTSUP where the
// file system keeps none).
long kernel_get_attribute_at(int dir, const char* name, const char* attribute, char* value, unsigned long size);
// The same of an open file.
int kernel_set_attribute(int fd, const char* name, const char* value, unsigned long size);
int kernel_remove_attribute(int fd, const char* name);

}  // namespace kitpc
