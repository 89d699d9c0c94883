// A disk as DOS's kernel works on it: its directories and files named by
// DOS's own 8.3 names, whatever holds them (a host directory, a disk
// image). The kernel keeps DOS's rules (what a name may be, which entry a
// call may touch, handles, searches, critical errors); a disk only does
// what it is told and says how that went in DOS's error codes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/beneath.h"
#include "dos/dos_error.h"

namespace kitpc {

// A place on a disk: DOS names in upper case from the root; none is the
// root itself.
using DiskPath = std::vector<std::string>;

// One directory entry as DOS sees it.
struct DiskEntry {
  std::string name;  // 8.3, upper case; "." and ".." in a subdirectory
  std::uint8_t attrib = 0;
  std::int64_t size = 0;
  std::uint16_t date = 0, time = 0;  // DOS's words
};

// A disk's size and room, in DOS's units.
struct DiskSpace {
  std::int64_t sectors_per_cluster = 1, bytes_per_sector = 512;
  std::int64_t free_clusters = 0, total_clusters = 0;
};

// An open file of a disk. It stays usable while it is open, whatever the
// drive holds meanwhile.
class DiskFile {
 public:
  virtual ~DiskFile() = default;
  // Up to `count` bytes from the position on; `done` those read.
  virtual DosError read(char* to, std::size_t count, std::size_t& done) = 0;
  // `count` bytes at the position, as many as fit on the disk (`done`); a
  // write of nothing ends the file at the position.
  virtual DosError write(const char* from, std::size_t count, std::size_t& done) = 0;
  // `origin` 0 the start, 1 the position, 2 the end.
  virtual DosError seek(std::int32_t offset, int origin, std::int64_t& position) = 0;
  virtual DosError date_time(std::uint16_t& date, std::uint16_t& time) = 0;
  virtual DosError set_date_time(std::uint16_t date, std::uint16_t time) = 0;
  // What was written goes through to the disk itself.
  virtual DosError commit() { return dos_ok; }
};

class Disk {
 public:
  virtual ~Disk() = default;

  // The entry `path` names, nothing when there is none; the root is a
  // directory. dos_path_not_found when a directory on the way is missing.
  virtual DosError lookup(const DiskPath& path, std::optional<DiskEntry>& entry) = 0;
  // The same, for a caller that needs only to know whether the entry is
  // there and whether it is a directory (renaming it, searching a
  // directory): of the rest only its name is sure to be right.
  virtual DosError lookup_kind(const DiskPath& path, std::optional<DiskEntry>& entry) { return lookup(path, entry); }
  // The next entry of the directory `dir` at or after `index` that `wanted`
  // takes; `index` is then just past it. dos_no_more_files at the end, with
  // `index` there.
  virtual DosError find(const DiskPath& dir, std::uint32_t& index, const std::function<bool(const DiskEntry&)>& wanted,
                        DiskEntry& found) = 0;
  // Opens the file at `path` for reading (0), writing (1) or both (2):
  // dos_file_not_found when there is none, dos_access_denied for a directory
  // and for a read-only file opened to be written.
  virtual DosError open(const DiskPath& path, int access, std::unique_ptr<DiskFile>& file) = 0;
  // Empties the file at `path`, or makes it anew when there is none.
  virtual DosError create(const DiskPath& path, std::uint8_t attrib, std::unique_ptr<DiskFile>& file) = 0;
  virtual DosError remove(const DiskPath& path) = 0;
  // `replace`: an existing file of the new name is replaced in the same step.
  virtual DosError rename(const DiskPath& from, const DiskPath& to, bool replace) = 0;
  virtual DosError make_directory(const DiskPath& path) = 0;
  virtual DosError remove_directory(const DiskPath& path) = 0;
  virtual DosError set_attributes(const DiskPath& path, std::uint8_t attrib) = 0;
  virtual DosError space(DiskSpace& out) = 0;
  // The volume label (its name without a dot, and its date), if it has one.
  virtual std::optional<DiskEntry> label() = 0;
  // The disk itself refuses writes (a read-only image).
  virtual bool write_protected() const { return false; }
  // What is written so far is made lasting.
  virtual DosError flush() { return dos_ok; }
  // Its name in a drives panel (the directory's or the image's file name).
  virtual std::string name() const = 0;

  // Where a host command finds the entry at `path` (or the root), for a disk
  // that is a host directory; nothing otherwise.
  virtual std::optional<std::string> host_path(const DiskPath&) { return std::nullopt; }
  // The directory at `path` opened for a host command's working directory.
  virtual HostFd host_directory(const DiskPath&) { return HostFd(); }
  // What the disk keeps of its directories is read again.
  virtual void forget() {}
  // A DOS call begins and ends: a disk the host may change beneath DOS
  // looks for the host's changes once a call.
  virtual void call_begins() {}
  virtual void call_ends() {}

  // Told of a host entry DOS does not see because another of the same DOS
  // name hides it: the directory (DOS names, "\" between them), the DOS
  // name and the host's.
  std::function<void(const std::string& dir, const std::string& name, const std::string& host_name)> hidden;
};

// Opens the disk of a drive: a host directory, or a disk image in a
// regular file. `capacity_bytes`: the size a host directory shows (none:
// the host's own). Nothing when it cannot be opened, `error` saying why.
std::shared_ptr<Disk> open_disk(const std::string& path, std::optional<std::int64_t> capacity_bytes,
                                std::string& error);

}  // namespace kitpc
