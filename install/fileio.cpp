// Module FILEIO: DOS's file functions, each checked, and the disk swaps of
// a machine with one floppy drive.
#include "fileio.h"

#include <cctype>
#include <string>

#include "dos.h"
#include "questions.h"
#include "io.h"
#include "symstr.h"

namespace {

// DOS keeps the letter the single floppy drive stands for here (0 A:, 1 B:).
constexpr std::uint16_t single_drive_segment = 0x0000, single_drive_offset = 0x0504;

// What the BIOS equipment word says, asked once: the machine does not grow
// a drive while the installer runs.
bool one_floppy_drive() {
  static const bool one = [] {
    REGS r{};
    int86(0x11, &r, &r);
    const unsigned equipment = r.x.ax;
    // Bit 0 of the equipment word says floppy drives are present, and bits 6 and 7 hold their
    // number less one: 0x0021 means one drive, 0x0061 two.
    return (equipment & 1) != 0 && ((equipment >> 6) & 3) == 0;
  }();
  return one;
}

// Turns a DOS error code into an unwinding; the code itself is dropped, so the recovery point
// learns only that something failed.
void check(unsigned error) {
  if (error != 0) unwind();
}

void check_path(std::string_view path) { single_floppy_check(drive_of(path)); }

void check_handle(int handle) {
  if (!one_floppy_drive()) return;
  unsigned info = 0;
  if (_dos_ioctl_info(handle, &info) != 0) unwind();
  if (info & 0x80) return;  // a character device stands in no drive
  // For a file, the low six bits give the drive, counted from 0: 1 becomes 'B'. In a device's word
  // they are flags, so bit 7 has to be tested first.
  single_floppy_check(static_cast<char>('A' + (info & 0x3F)));
}

}  // namespace

char drive_of(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  unsigned drive = 0;
  _dos_getdrive(&drive);
  // DOS counts the current drive from 1, so 3 gives 'C'.
  return static_cast<char>('A' + drive - 1);
}

void single_floppy_check(char letter) {
  if (letter != 'A' && letter != 'B') return;
  if (!one_floppy_drive()) return;
  const std::uint8_t standing = peekb(single_drive_segment, single_drive_offset);
  const char now = standing == 1 ? 'B' : 'A';
  if (now == letter) return;
  ask_insert_disk(letter == destination_drive ? insert_destination_disk : insert_source_disk, letter);
  // Reached only after ENTER. ESC unwinds out of the question with the byte unchanged, so the next
  // access to that letter asks again.
  pokeb(single_drive_segment, single_drive_offset, static_cast<std::uint8_t>(letter - 'A'));
}

int file_open(std::string_view path, unsigned mode) {
  check_path(path);
  int handle = -1;
  // The copy into a std::string supplies the terminating null that DOS needs and a string_view
  // does not promise.
  check(_dos_open(std::string(path).c_str(), mode, &handle));
  return handle;
}

int file_create(std::string_view path) {
  check_path(path);
  int handle = -1;
  check(_dos_creat(std::string(path).c_str(), _A_NORMAL, &handle));
  return handle;
}

unsigned file_read(int handle, void* buffer, unsigned count) {
  check_handle(handle);
  unsigned done = 0;
  // A short count is no failure: at the end of the file the read succeeds with 0 bytes.
  check(_dos_read(handle, buffer, count, &done));
  return done;
}

unsigned file_write(int handle, const void* buffer, unsigned count) {
  check_handle(handle);
  unsigned done = 0;
  // DOS reports a full disk as a successful write of fewer bytes, so no unwinding comes of it; the
  // caller has to compare the result with `count`.
  check(_dos_write(handle, buffer, count, &done));
  return done;
}

long file_seek(int handle, long offset, int origin) {
  check_handle(handle);
  long position = 0;
  check(_dos_seek(handle, offset, origin, &position));
  return position;
}

void file_close(int handle) {
  check_handle(handle);
  check(_dos_close(handle));
}

FileStamp file_stamp(int handle) {
  FileStamp stamp;
  check(_dos_getftime(handle, &stamp.date, &stamp.time));
  return stamp;
}

void set_file_stamp(int handle, FileStamp stamp) { check(_dos_setftime(handle, stamp.date, stamp.time)); }

void file_delete(std::string_view path) {
  check_path(path);
  check(_dos_unlink(std::string(path).c_str()));
}

void file_rename(std::string_view from, std::string_view to) {
  // Checking `from` is enough, because DOS cannot rename from one drive to another.
  check_path(from);
  check(_dos_rename(std::string(from).c_str(), std::string(to).c_str()));
}

void file_replace(std::string_view from, std::string_view to) {
  check_path(from);
  check(_dos_replace(std::string(from).c_str(), std::string(to).c_str()));
}

// Any DOS error counts as "not there" and does not unwind, though the disk question before it
// still can.
bool file_exists(std::string_view path) {
  check_path(path);
  unsigned attributes = 0;
  return _dos_getfileattr(std::string(path).c_str(), &attributes) == 0;
}

std::string unused_name(std::string_view path) {
  if (!file_exists(path)) return std::string(path);
  const std::size_t cut = path.find_last_of("\\:");
  const std::size_t part = cut == std::string_view::npos ? 0 : cut + 1;
  // Searched from the start of the name, so a dot in a directory is not taken for the extension:
  // in `C:\A.B\README.TXT` the name is README and the extension .TXT.
  const std::size_t dot = path.find('.', part);
  const std::string_view directory = path.substr(0, part);
  const std::string_view name = path.substr(part, dot == std::string_view::npos ? std::string_view::npos : dot - part);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : path.substr(dot);
  for (int number = 1; number < 1000; ++number) {
    const std::string digits = std::to_string(number);
    const std::string candidate =
        std::string(directory) + std::string(name.substr(0, 8 - digits.size())) + digits + std::string(extension);
    if (!file_exists(candidate)) return candidate;
  }
  unwind();
}

void select_drive(char letter) {
  single_floppy_check(letter);
  unsigned drives = 0;
  _dos_setdrive(static_cast<unsigned>(letter - 'A' + 1), &drives);
  unsigned now = 0;
  // Setting the drive reports no error for an invalid letter, so the current drive is read back
  // and compared.
  _dos_getdrive(&now);
  if (now != static_cast<unsigned>(letter - 'A' + 1)) unwind();
}

// DOS keeps a current directory for each drive; a path naming another drive changes that drive's
// directory and leaves the current drive as it is.
void change_directory(std::string_view path) {
  check_path(path);
  check(_dos_chdir(std::string(path).c_str()));
}

void make_directory(std::string_view path) {
  check_path(path);
  check(_dos_mkdir(std::string(path).c_str()));
}

std::string current_directory(char letter) {
  single_floppy_check(letter);
  char buffer[64] = {};
  check(_dos_getcwd(static_cast<unsigned>(letter - 'A' + 1), buffer));
  // DOS gives the directory without drive or leading backslash, so both are added: `TOOLS\BIN` on
  // C becomes `C:\TOOLS\BIN`, and an empty buffer at the root gives `C:\`.
  return std::string(1, letter) + ":\\" + buffer;
}

bool is_device(int handle) {
  unsigned info = 0;
  check(_dos_ioctl_info(handle, &info));
  return (info & 0x80) != 0;
}

OpenFile::~OpenFile() {
  // Calls DOS directly instead of file_close, which can unwind: an exception leaving a destructor
  // would end the program.
  if (handle_ >= 0) _dos_close(handle_);
}

void OpenFile::close() {
  file_close(handle_);  // unwinding before DOS closed it leaves it to the destructor
  // Cleared only after a successful close, so the destructor does not close the same handle number
  // again, which DOS may have given to another file by then.
  handle_ = -1;
}
