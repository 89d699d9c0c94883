// Module FILEIO: the installer's checked file operations. Each is one DOS
// call; a failure unwinds to the nearest recovery point instead of giving
// an error code back. Before a call that names a drive (or works on the
// current one), and before a read, write, seek or close on a file's handle,
// a machine with one floppy drive that stands for the other of A: and B:
// asks for the right disk first (ENTER goes on, ESC unwinds).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// DOS's packed date and time of a file.
struct FileStamp {
  unsigned date = 0, time = 0;
};

// Opening modes of file_open.
inline constexpr unsigned open_read = 0, open_write = 1;

int file_open(std::string_view path, unsigned mode);
// Creates the file, or empties the one that is there.
int file_create(std::string_view path);
// Reads or writes up to `count` bytes; gives how many were.
unsigned file_read(int handle, void* buffer, unsigned count);
unsigned file_write(int handle, const void* buffer, unsigned count);
// Moves the position (origin 0 the start, 2 the end); gives the new one.
long file_seek(int handle, long offset, int origin);
void file_close(int handle);
FileStamp file_stamp(int handle);
void set_file_stamp(int handle, FileStamp stamp);
void file_delete(std::string_view path);
void file_rename(std::string_view from, std::string_view to);
// Renames `from` over the plain, writable file `to` in one step (or to `to`
// when there is none): `to` is then the old file or the new one, never
// neither. A directory or a read-only file of that name is not replaced.
void file_replace(std::string_view from, std::string_view to);
// Whether a file or directory of that name is there.
bool file_exists(std::string_view path);
// `path`, or while something of that name is there, the same with a number
// in the last places of its name (NAME1.EXT, NAME2.EXT, ..., NAME999.EXT,
// the name cut to 8 characters): the first name that is free. None free
// unwinds.
std::string unused_name(std::string_view path);
// Drive letters are upper-case letters.
void select_drive(char letter);
void change_directory(std::string_view path);
void make_directory(std::string_view path);
// The drive's current directory as "X:\DIR" ("X:\" at the root).
std::string current_directory(char letter);
// Whether the handle is a character device (NUL, CON, ...).
bool is_device(int handle);

// The drive a path names, or the current drive.
char drive_of(std::string_view path);
// With one floppy drive standing for the other of A: and B: now: asks for
// the disk of `letter` (DESTINATION when it is the destination drive,
// SOURCE otherwise) and makes the drive stand for it.
void single_floppy_check(char letter);

// An open file that is closed when it goes out of scope, also on the way
// out of an unwinding (a failure to close then is not reported).
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(int handle) : handle_(handle) {}
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int handle() const { return handle_; }
  bool is_open() const { return handle_ >= 0; }
  // Closes it now, checked.
  void close();

 private:
  int handle_ = -1;
};
