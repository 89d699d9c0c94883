/*
 * Carries out the UNPACK command on the host: reads the archive file whole, has read_arc unpack
 * and check it in memory, then writes the members into the directory. The helpers report failures
 * by throwing, and unpack_command turns these into one line for `say` and the result 1. Since
 * writing comes last, a damaged archive or an unfit name leaves the disk untouched, while a failed
 * write leaves the members written before it.
 */
#include "dos/arc_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "base/printable.h"
#include "dos/arc_archive.h"

namespace kitpc {

namespace {

std::vector<std::uint8_t> read_whole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  struct stat st {};
  // The size only saves reallocations; the loop below reads until the end, whatever fstat said.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t piece[65536];
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may change errno.
      const int error = errno;
      ::close(fd);
      throw std::runtime_error("cannot read " + path + ": " + std::strerror(error));
    }
    bytes.insert(bytes.end(), piece, piece + n);
  }
  ::close(fd);
  return bytes;
}

// DOS's date and time of a member, in local time as DOS keeps it.
timespec host_time(std::uint16_t dos_date, std::uint16_t dos_time) {
  std::tm when{};
  // DOS counts years from 1980 and tm from 1900; months are 1 to 12 in DOS and 0 to 11 in tm. For
  // example, 0x0ACF is year 5, month 6, day 15: 15 June 1985.
  when.tm_year = (dos_date >> 9) + 80;
  when.tm_mon = (dos_date >> 5 & 15) - 1;
  when.tm_mday = dos_date & 31;
  when.tm_hour = dos_time >> 11;
  when.tm_min = dos_time >> 5 & 63;
  // DOS stores seconds in units of two, so 29 means 58.
  when.tm_sec = (dos_time & 31) * 2;
  // Lets mktime work out whether summer time applied on that date.
  when.tm_isdst = -1;
  return {std::mktime(&when), 0};
}

void write_member(const std::string& directory, const ArcMember& m) {
  const std::string path = directory + "/" + m.name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  std::size_t done = 0;
  // write may take fewer bytes than offered, so the rest is offered again. An empty member skips
  // the loop and leaves an empty file.
  while (done < m.bytes.size()) {
    const ssize_t n = ::write(fd, m.bytes.data() + done, m.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  // Set after the last write, which would otherwise move the modification time to now.
  const timespec when = host_time(m.dos_date, m.dos_time);
  const timespec times[2] = {when, when};
  ::futimens(fd, times);
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

int unpack_command(const std::vector<std::string>& args, const std::function<void(const std::string&)>& say) {
  std::vector<std::string> words = args;
  if (!words.empty() && words[0] == "/r") words.erase(words.begin());
  if (words.size() != 2) {
    say("UNPACK: expected /r ARCHIVE DIRECTORY");
    return 1;
  }
  try {
    // Every member is read and checked before the first is written.
    const std::vector<ArcMember> members = read_arc(read_whole(words[0]));
    // All names are checked before the directory is made, so one bad name stops the whole archive.
    for (const ArcMember& m : members)
      if (m.name.empty() || m.name.find_first_of("/\\:") != std::string::npos || m.name == "." || m.name == "..")
        throw std::runtime_error("a member's name is not a file name: " + m.name);
    std::filesystem::create_directories(words[1]);
    for (const ArcMember& m : members) write_member(words[1], m);
    return 0;
  } catch (const std::exception& e) {
    say("UNPACK: " + printable(e.what()));
    return 1;
  }
}

}  // namespace kitpc
