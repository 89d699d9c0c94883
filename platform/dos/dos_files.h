// DOS 3.3's file services over host directories: the drives and their
// disks, the current directories, the handles, the directory search, the
// file dates and the free space, with DOS's function numbers and error
// codes. Each drive's disk is a host directory; no DOS path reaches a host
// file outside it.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dos/beneath.h"

namespace kitpc {

// One drive as the run sets it up.
struct DosDriveSetup {
  char letter = 'C';
  std::vector<std::string> disks;  // host directories; none: no disk in the drive
  bool readonly = false;
  std::optional<std::int64_t> capacity_kb;  // none: 1440 for A: and B:, the host's free space for the others
};

// The host command run when a DOS program of the file `name` is executed
// (a name without an extension: of any extension), the program's arguments
// appended.
struct DosProgramSetup {
  std::string name;
  std::vector<std::string> command;
};

struct DosSetup {
  std::vector<DosDriveSetup> drives;  // none: C: is the host's current directory
  std::optional<char> current_drive;  // none: C:, or the first drive without a C:
  std::string current_dir;            // from the root, parts separated by '\'
  std::vector<DosProgramSetup> programs;
  std::vector<std::string> bad_files;  // "L:\PATH": the first read of each is a bad sector
};

// DOS's error codes.
enum DosError : std::uint16_t {
  dos_ok = 0,
  dos_invalid_function = 1,
  dos_file_not_found = 2,
  dos_path_not_found = 3,
  dos_too_many_open_files = 4,
  dos_access_denied = 5,
  dos_invalid_handle = 6,
  dos_insufficient_memory = 8,
  dos_invalid_memory_address = 9,  // a pointer argument that names no memory
  dos_invalid_access_code = 12,
  dos_invalid_drive = 15,
  dos_remove_current_directory = 16,
  dos_not_same_device = 17,
  dos_no_more_files = 18,
  dos_write_protected = 19,
  dos_drive_not_ready = 21,
  dos_sector_not_found = 27,
};

// Function 56h with this in AL replaces a file of the new name (the kit's own form).
constexpr std::uint8_t rename_replacing = 0xFF;

// File attributes.
enum : std::uint8_t {
  attr_readonly = 0x01,
  attr_hidden = 0x02,
  attr_system = 0x04,
  attr_label = 0x08,
  attr_directory = 0x10,
  attr_archive = 0x20,
};

// The registers of one DOS call (interrupt 0x21), its pointer arguments as
// host pointers: DS:DX (a name or a buffer), DS:SI (function 47h's
// directory), ES:DI (function 56h's new name). Function 2Fh answers the
// disk transfer address in `es_bx`; function 4Bh takes the command tail of
// its parameter block in `command_tail` (a count byte, the text, CR). On return `carry` is set and AX holds
// the error code when the call failed.
struct DosCall {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  bool carry = false;
  void* ds_dx = nullptr;
  void* ds_si = nullptr;
  void* es_di = nullptr;
  void* es_bx = nullptr;
  const void* command_tail = nullptr;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx & 0xFF); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
};

// The search state DOS keeps in the disk transfer area between find first
// and find next, and the entry it writes after it.
#pragma pack(push, 1)
struct DosFoundEntry {
  std::uint8_t reserved[21];
  std::uint8_t attrib;
  std::uint16_t time, date;
  std::uint32_t size;
  char name[13];
};
#pragma pack(pop)
static_assert(sizeof(DosFoundEntry) == 43);

// A critical error: the drive has no disk, the disk is write-protected, a
// sector cannot be read.
struct CriticalError {
  char drive;
  int code;  // DOS's critical error code: 0 write-protected, 2 not ready, 8 sector not found
  bool writing;
};
// The answers of an interrupt 0x24 handler, in AL. The file functions retry
// the call on retry and fail it on anything else, with DOS error 21 (not
// ready), 19 (write-protected) or 27 (sector not found); an abort ends the program before it
// comes back here.
enum class CriticalAnswer : std::uint8_t { ignore = 0, retry = 1, abort = 2, fail = 3 };

class DosFiles {
 public:
  // Throws UsageError for a --cd that names no drive or no directory on it,
  // EnvironmentError for a drive directory that cannot be opened.
  explicit DosFiles(DosSetup setup);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // Serves DOS function AH with the registers of `call`. Functions this
  // DOS does not have come back with carry and error 1.
  void call(DosCall& call);
  // Whether DOS function `ah` is one of these file services.
  static bool serves(std::uint8_t ah);

  // Where the console device's bytes go and come from.
  std::function<void(std::string_view)> console_write;
  std::function<int()> console_read;  // one character
  // A line for the run's log (a host name DOS does not see, a program
  // executed).
  std::function<void(const std::string&)> note;
  // Told whenever DOS works on the disk of drive `letter` (its activity light).
  std::function<void(char letter)> activity;
  // Called now and then while a host command of --exec runs.
  std::function<void()> waiting;
  // The program's answer to a critical error; none: the call fails.
  std::function<CriticalAnswer(const CriticalError&)> critical;
  // Told before DOS works on the disk of drive `letter`: with a single
  // floppy drive, naming the other of A: and B: asks for its diskette first.
  std::function<void(char letter)> using_drive;

  // The disk `index` (from 0) of drive `letter`'s set is inserted; -1 takes
  // the disk out. False when there is no such drive or disk.
  bool insert(char letter, int index);
  // A disk change as the script, the panel or the kit key asks it: "" the
  // next disk of the set (after the last the first; after an eject the one
  // after the disk taken out), "N" disk N from 1, "-" the disk taken out.
  // Gives the disk now in the drive (from 1, 0 for none), nothing when the
  // drive or the disk is not there.
  std::optional<int> change_disk(char letter, std::string_view which);

  // A drive's disks as a panel shows them: nothing when there is no such drive.
  struct DiskStatus {
    int disk = 0;      // from 1; 0 none in the drive
    int disks = 0;     // in its set
    std::string name;  // the inserted disk's directory name
    bool readonly = false;
  };
  std::optional<DiskStatus> disk_status(char letter) const;

  // The kit's own: the file `path` names is one the program is still
  // making (`half_made`), which the run removes should a signal kill it, or
  // no longer is (renamed into place or removed: `half_made` false).
  DosError mark_half_made(const char* path, bool half_made);

 private:
  struct Entry {
    std::string dos_name, host_name;
    std::uint8_t attrib = 0;
    std::int64_t size = 0;
    std::time_t mtime = 0;
  };
  struct Drive {
    char letter = 0;
    std::vector<std::string> disks;
    int inserted = -1;
    int last_inserted = -1;
    HostFd root;
    std::string root_path;  // the inserted disk's directory as an absolute host path
    bool readonly = false;
    std::optional<std::int64_t> capacity_bytes;
    std::int64_t cluster_bytes = 512;
    std::optional<std::int64_t> used_bytes;  // known since the disk went in
    std::vector<std::string> cwd;            // DOS names from the root
  };
  struct OpenFile {
    HostFd fd;
    std::optional<std::string> device;  // a character device, not a file
    char letter = 0;                    // the file's drive
    std::string dos_path;               // a file's full DOS path, C:\DIR\NAME.EXT
    int access = 2;                     // 0 read, 1 write, 2 both
    bool written = false;
  };
  // A DOS path taken apart: its drive, the host directory that holds what
  // it names, and that entry when it exists.
  struct Resolved {
    Drive* drive = nullptr;
    std::vector<std::string> parts;  // DOS names from the root; none: the root itself
    std::string host_dir = ".";      // the parent's host path beneath the drive's directory
    std::string dos_dir;             // the parent as DOS names it, "C:" for the root
    std::string name;                // the last part (a pattern for a search)
    std::optional<Entry> entry;
    std::optional<std::string> device;
    bool root() const { return parts.empty(); }
  };
  // A directory's entries, sorted by DOS name, one entry a name; each kept
  // apart, so that what DOS makes and removes moves pointers only.
  using Entries = std::vector<std::unique_ptr<const Entry>>;
  struct Search {
    char letter;
    std::string host_dir, dos_dir;
  };

  Drive* drive(char letter);
  // The drive of a drive number (0 the current drive, 1 A:...).
  Drive* drive_number(int number);
  DosError need_disk(Drive& d, bool writing);
  // `ask`: a drive without a disk is a critical error (else it is just not ready).
  DosError resolve(const char* path, Resolved& out, bool wildcard_last = false, bool ask = true);
  // The entries DOS sees in a directory, sorted, read again only when the
  // directory changed. Their names and kinds are right; the rest is
  // entry_of's to tell.
  const Entries& list(Drive& d, const std::string& host_dir, const std::string& dos_dir);
  // One host entry as DOS sees it now (in the open directory `dir`, or with
  // -1 by its path beneath the drive's directory), or nothing when DOS does
  // not see it.
  std::optional<Entry> entry_of(Drive& d, int dir, const std::string& host_dir, const std::string& host_name,
                                const std::string& dos_name);
  // What the kernel told of changes in the directories listed: their
  // listings are read again.
  void take_changes();
  // A directory whose names DOS itself changed is read again.
  void forget(char letter, const std::string& host_dir);
  // A directory DOS moved or removed: its listing and those beneath it go.
  void forget_tree(char letter, const std::string& host_dir);
  // A change DOS itself has just made to a directory: `event` (IN_CREATE,
  // IN_DELETE, IN_MOVED_FROM or IN_MOVED_TO) of the entry `host_name`.
  struct OwnChange {
    char letter;
    std::string host_dir;
    std::uint32_t event;
    std::string host_name;
    std::uint8_t attrib = 0;  // of an entry made
  };
  // The kept listings of DOS's own changes are updated in place when the
  // kernel tells of those changes alone; a directory the host changed too,
  // or an entry that hid a host name differing only in case, is read again.
  void own_changes(const std::vector<OwnChange>& changes);
  std::string host_path(const Resolved& r) const;
  std::int64_t used_bytes(Drive& d);
  std::int64_t rounded(const Drive& d, std::int64_t size) const;
  std::string label(Drive& d);
  void changed(Drive& d, std::int64_t before, std::int64_t after);
  int free_handle() const;
  OpenFile* handle(std::uint16_t h);

  DosError create(DosCall& c);
  DosError open(DosCall& c);
  DosError read(DosCall& c);
  DosError write(DosCall& c);
  DosError seek(DosCall& c);
  DosError remove(DosCall& c);
  DosError rename(DosCall& c);
  DosError file_time(DosCall& c);
  DosError device_info(DosCall& c);
  DosError attributes(DosCall& c);
  DosError make_directory(DosCall& c);
  DosError remove_directory(DosCall& c);
  DosError change_directory(DosCall& c);
  DosError current_directory(DosCall& c);
  DosError find_first(DosCall& c);
  DosError find_next(DosCall& c);
  DosError fill_found(DosFoundEntry& found);
  DosError free_space(DosCall& c);
  DosError execute(DosCall& c);
  // A program's argument for the host: a DOS path on a drive with a disk
  // (after a /X option too) becomes its host path.
  std::string host_argument(const std::string& word);
  // The current directory of the current drive, opened for a host command.
  HostFd host_directory();

  std::array<Drive, 26> drives_;
  char current_ = 'C';
  std::array<std::shared_ptr<OpenFile>, 20> handles_;
  std::array<std::uint8_t, 128> default_dta_{};
  void* dta_ = nullptr;
  std::vector<Search> searches_;
  struct Listing {
    bool kept = false;  // the kernel watches its directory: it may be used again until a change is heard of
    Entries entries;
    std::set<std::string> twins;  // the DOS names whose entry hides a host name differing only in case
  };
  // The entry of the DOS name `name` in a listing, or its end.
  static Entries::const_iterator find_entry(const Entries& entries, const std::string& name);
  std::map<std::pair<char, std::string>, Listing> listings_;
  HostFd watch_;  // inotify
  std::map<int, std::set<std::pair<char, std::string>>> watched_;  // the listings of each watched directory
  bool in_call_ = false, changes_taken_ = false;  // the host's changes are taken once a call
  // The changes DOS itself is making, not to be taken for the host's.
  std::vector<OwnChange> own_changes_;
  std::map<std::pair<char, std::string>, bool> hidden_noted_;
  std::vector<DosProgramSetup> programs_;
  std::uint16_t return_code_ = 0;     // of the last program executed, until function 4Dh takes it
  std::set<std::string> unread_bad_;  // the --bad files not read yet
};

// A host modification time as DOS's date and time words, in local time.
void dos_date_time(std::time_t mtime, std::uint16_t& date, std::uint16_t& time);
std::time_t host_time(std::uint16_t date, std::uint16_t time);

}  // namespace kitpc
