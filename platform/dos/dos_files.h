// DOS 3.3's kernel: the drives and their disks, the current directories,
// the handles, the directory search, the file dates and the free space, the
// console's characters, the clock and the FCBs, each a typed service that
// gives DOS's error code (dos/int21.h reads a call's registers for them).
// The rules are DOS's and kept here; the disks (dos/disk.h) hold the files.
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

#include "dos/disk_set.h"
#include "dos/dos_error.h"
#include "dos/dos_exec.h"
#include "dos/dos_time.h"

namespace kitpc {

// One drive as the run sets it up.
struct DosDriveSetup {
  char letter = 'C';
  std::vector<std::string> disks;  // host directories and disk images; none: no disk in the drive
  bool readonly = false;
  std::optional<std::int64_t> capacity_kb;  // none: 1440 for A: and B:, the host's free space for the others
};

struct DosSetup {
  std::vector<DosDriveSetup> drives;  // none: C: is the host's current directory
  std::optional<char> current_drive;  // none: C:, or the first drive without a C:
  std::string current_dir;            // from the root, parts separated by '\'
  std::vector<DosProgramSetup> programs;
  std::vector<std::string> bad_files;  // "L:\PATH": the first read of each is a bad sector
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

  // The typed services of DOS's functions, which dos/int21.cpp calls with
  // the registers decoded; each gives DOS's error code. A call of them from
  // outside runs inside `serve`.

  // One call of the services: what the host changed on the disks is heard
  // of once a call that looks at names begins (a call sees the disk as it
  // is now), and a failure is the one function 59h tells.
  template <class Service>
  DosError serve(Service&& service) {
    const CallScope scope(*this);
    const DosError e = service();
    if (e != dos_ok) last_error_ = e;
    return e;
  }

  // The character functions: standard input and output are handles 0 and 1.
  // The next character of standard input, -1 at the end of a redirected
  // one; Ctrl-C read with `check_break` is break_pressed's, and the read
  // starts again when it comes back.
  int input_character(bool check_break, bool echo);
  void output(std::string_view text);
  // Whether a character of standard input is waiting.
  bool input_ready();
  // Function 0Ah: a line into `buffer` (its size, the count read, the line and CR).
  void buffered_input(std::uint8_t* buffer);
  // What waits at the console is dropped (function 0Ch).
  void flush_input();

  // Drives: selecting one (0 A:) gives the number of drive letters; the
  // current one (0 A:); the transfer area of searches and FCBs.
  DosError reset_disks();
  std::uint8_t select_disk(std::uint8_t drive);
  std::uint8_t current_disk() const { return static_cast<std::uint8_t>(current_ - 'A'); }
  void set_transfer_area(void* area) { dta_ = area; }
  void* transfer_area() const { return dta_; }
  // The free space of drive `drive` (0 the current one, 1 A:), told in
  // clusters as function 36h does; none for a drive there is not.
  struct FreeSpace {
    std::uint16_t sectors_per_cluster, free_clusters, bytes_per_sector, total_clusters;
  };
  DosError free_space(std::uint8_t drive, std::optional<FreeSpace>& space);

  // Directories; `buffer` takes the current one of `drive` (0 the current
  // drive), from the root and without a drive, in DOS's 64 bytes.
  DosError make_directory(const char* path);
  DosError remove_directory(const char* path);
  DosError change_directory(const char* path);
  DosError current_directory(std::uint8_t drive, char* buffer);

  // Files by handle. `mode`'s bits 0-2 are the access: 0 read, 1 write, 2 both.
  DosError create(const char* path, std::uint16_t attrib, std::uint16_t& handle);
  DosError create_new(const char* path, std::uint16_t attrib, std::uint16_t& handle);
  // A file of a new name in the directory `path` names, the name put after
  // it there (the buffer has 13 bytes for it).
  DosError temporary_file(char* path, std::uint16_t attrib, std::uint16_t& handle);
  DosError open(const char* path, std::uint8_t mode, std::uint16_t& handle);
  DosError close(std::uint16_t handle);
  DosError read(std::uint16_t handle, void* buffer, std::uint16_t count, std::uint16_t& done);
  DosError write(std::uint16_t handle, const void* buffer, std::uint16_t count, std::uint16_t& done);
  // `origin` 0 the start, 1 the position, 2 the end; `position` the new one
  // as 32 bits (before the start, a negative one).
  DosError seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset, std::uint32_t& position);
  DosError commit(std::uint16_t handle);
  DosError duplicate(std::uint16_t handle, std::uint16_t& copy);
  DosError force_duplicate(std::uint16_t handle, std::uint16_t target);
  // Room for `count` handles (at least the standard 20, at most 255).
  DosError set_handle_count(std::uint16_t count);
  bool is_open(std::uint16_t h) { return handle(h) != nullptr; }
  DosError file_time(std::uint16_t handle, std::uint16_t& date, std::uint16_t& time);
  DosError set_file_time(std::uint16_t handle, std::uint16_t date, std::uint16_t time);
  // Locks (or unlocks) `length` bytes at `offset` of the handle's file.
  DosError lock(std::uint16_t handle, bool unlock, std::uint32_t offset, std::uint32_t length);

  // IOCTL of a handle: its device information, a device's set (bit 5
  // binary mode), its input status (FFh ready) and whether it is remote.
  DosError device_information(std::uint16_t handle, std::uint16_t& info);
  DosError set_device_information(std::uint16_t handle, std::uint16_t info);
  DosError input_status(std::uint16_t handle, bool& ready);
  DosError handle_remote(std::uint16_t handle, std::uint16_t& info);
  // IOCTL of a drive (0 the current one, 1 A:): whether its disk is
  // removable, whether it is remote; the letter (from 1, 0 with two floppy
  // drives) the single floppy drive stands for, and making it stand for
  // this one.
  DosError drive_removable(std::uint8_t drive, bool& removable);
  DosError drive_remote(std::uint8_t drive, bool& remote);
  DosError floppy_drive_letter(std::uint8_t drive, std::uint8_t& letter);
  DosError set_floppy_drive_letter(std::uint8_t drive, std::uint8_t& letter);

  // Names.
  DosError remove(const char* path);
  // `replacing`: a file of the new name is replaced (the kit's own form).
  DosError rename(const char* from, const char* to, bool replacing);
  DosError attributes(const char* path, std::uint16_t& attrib);
  DosError set_attributes(const char* path, std::uint16_t attrib);
  // Searches, into the transfer area (a DosFoundEntry).
  DosError find_first(const char* pattern, std::uint16_t attrib);
  DosError find_next();

  // Programs: `command_tail` a count byte, the text, CR (or none).
  DosError execute(const char* path, const void* command_tail);
  std::uint16_t take_return_code() { return programs_.take_return_code(); }

  // DOS's clock, moved by set date and set time, never the machine's.
  struct Date {
    std::uint16_t year;
    std::uint8_t month, day, weekday;
  };
  struct Time {
    std::uint8_t hour, minute, second, hundredths;
  };
  Date date();
  Time time();
  // False, and nothing set, for a date or time there is not.
  bool set_date(int year, int month, int day);
  bool set_time(int hour, int minute, int second, int hundredths);
  bool verify() const { return verify_; }
  void set_verify(bool on) { verify_ = on; }
  // The country `code` (0 the current one), its number in `country_code`
  // and, unless `setting`, its conventions into `info` (34 bytes).
  DosError country(std::uint16_t code, bool setting, void* info, std::uint16_t& country_code);
  // Function 59h: the last error with its class, the action it suggests and
  // where it happened.
  struct ExtendedError {
    std::uint16_t code;
    std::uint8_t error_class, action, locus;
  };
  ExtendedError extended_error() const;

  // Function 29h: the text parsed into the FCB, as `how`'s bits say; gives
  // 1 with a wildcard, 0 without, FFh for a drive there is not in `result`,
  // and the characters taken in `taken`.
  DosError parse_name(const char* text, std::uint8_t how, std::uint8_t* fcb, std::uint8_t& result, std::size_t& taken);
  // The FCB functions, by DOS's numbers: the FCB at `block` (an extended one
  // too), `records` the count of a block read or write (and the count done
  // after it), `answer` AL's answer (none: AL stays as it was).
  enum class FcbFunction : std::uint8_t {
    open = 0x0F,
    close = 0x10,
    remove = 0x13,
    read = 0x14,
    write = 0x15,
    create = 0x16,
    rename = 0x17,
    read_random = 0x21,
    write_random = 0x22,
    file_size = 0x23,
    set_random = 0x24,
    read_block = 0x27,
    write_block = 0x28
  };
  DosError fcb(FcbFunction function, void* block, std::uint16_t& records, std::optional<std::uint8_t>& answer);

  // Where the console device's bytes go and come from.
  std::function<void(std::string_view)> console_write;
  std::function<int()> console_read;    // one character, an extended key as 0 and then its scan code
  std::function<bool()> console_ready;  // a character is waiting
  std::function<void()> console_flush;  // the characters waiting are dropped
  // Ctrl-C was read by a character function: interrupt 23h's turn. When it
  // comes back the function starts again.
  std::function<void()> break_pressed;
  // The machine's local time, microseconds from 1 January 1970 as if it
  // were UTC; DOS's clock is this plus what set date and set time moved it.
  std::function<std::int64_t()> local_time_us;
  // With one floppy drive for A: and B:, the letter it stands for now (0 A:,
  // 1 B:) and setting it; none with two drives.
  std::function<std::optional<int>()> floppy_letter;
  std::function<void(int)> set_floppy_letter;
  // The running program's PSP segment (function 62h).
  std::uint16_t psp_segment = 0;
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
  using DiskStatus = DiskSet::Status;
  std::optional<DiskStatus> disk_status(char letter) const;

  // The kit's own: the file `path` names is one the program is still
  // making (`half_made`), which the run removes should a signal kill it, or
  // no longer is (renamed into place or removed: `half_made` false).
  DosError mark_half_made(const char* path, bool half_made);

 private:
  struct Drive {
    char letter = 0;
    std::optional<DiskSet> set;
    std::vector<std::string> cwd;  // DOS names from the root
  };
  struct OpenFile {
    std::unique_ptr<DiskFile> file;
    std::optional<std::string> device;  // a character device, not a file
    char letter = 0;                    // the file's drive
    std::string dos_path;               // a file's full DOS path, C:\DIR\NAME.EXT
    int access = 2;                     // 0 read, 1 write, 2 both
    bool written = false;
    bool raw = false;                          // a device in binary mode (44h AL=01h, bit 5)
    std::optional<std::int64_t> before_start;  // a seek put the position before the start
  };
  // A DOS path taken apart: its drive, the names from the root and the
  // entry it names when that exists.
  struct Resolved {
    Drive* drive = nullptr;
    DiskPath parts;    // DOS names from the root; none: the root itself
    std::string name;  // the last part (a pattern for a search)
    std::optional<DiskEntry> entry;
    std::optional<std::string> device;
    bool root() const { return parts.empty(); }
    DiskPath parent() const { return DiskPath(parts.begin(), parts.end() - (parts.empty() ? 0 : 1)); }
    Disk& disk() const { return *drive->set->disk(); }
    // The parent as DOS names it, "C:" for the root.
    std::string dos_dir() const;
  };
  struct Search {
    char letter;
    DiskPath dir;
  };

  Drive* drive(char letter);
  // The drive of a drive number (0 the current drive, 1 A:...).
  Drive* drive_number(int number);
  DosError need_disk(Drive& d, bool writing);
  // What a call needs to know of the entry a path names: all of it, only
  // whether it is there and whether it is a directory (Disk::lookup_kind),
  // or nothing (the path alone: the disk is not asked, unless the name is a
  // device's).
  enum class Lookup { entry, kind, none };
  // `ask`: a drive without a disk is a critical error (else it is just not ready).
  DosError resolve(const char* path, Resolved& out, bool wildcard_last = false, bool ask = true,
                   Lookup lookup = Lookup::entry);
  int free_handle() const;
  OpenFile* handle(std::uint16_t h);

  // Disk calls are told where a call begins and ends; a call made within
  // another is part of it.
  struct CallScope {
    explicit CallScope(DosFiles& files);
    ~CallScope();
    DosFiles& files;
  };
  int call_depth_ = 0;
  DosError fill_found(DosFoundEntry& found);
  void said_break();  // Ctrl-C read: "^C" and interrupt 23h
  // DOS's clock: the machine's local time and what set date and set time
  // moved it, in microseconds from 1970.
  std::int64_t now_us();
  // The FCB at `block` past an extended FCB's header, whose attribute goes
  // into `attrib`; its file's DOS path; its open file.
  static std::uint8_t* fcb_of(void* block, std::uint8_t& attrib);
  std::string fcb_path(const std::uint8_t* fcb, const std::uint8_t* name);
  OpenFile* fcb_file(const std::uint8_t* fcb);
  std::uint8_t fcb_record(OpenFile& f, std::uint8_t* fcb, std::uint32_t number, std::size_t offset, bool writing);
  bool fcb_by_name(std::uint8_t* fcb, const std::string& path, bool renaming);
  // A program's argument for the host: a DOS path on a drive with a disk
  // (after a /X option too) becomes its host path.
  // A file of a disk without host paths (an image) is handed over as a copy
  // in `staging`, put back by unstage when the command has ended.
  struct Staging {
    std::string dir;
    struct File {
      char letter;
      DiskPath path;
      std::string host, before;
    };
    std::vector<File> files;
  };
  std::string host_argument(const std::string& word, Staging& staging);
  void unstage(Staging& staging);
  // The current directory of the current drive, opened for a host command.
  HostFd host_directory();
  // Where a host command's output to DOS handle `handle` goes.
  std::function<void(std::string_view)> handle_sink(int handle);
  // A host entry DOS does not see, said once in the run's log.
  void hidden(char letter, const std::string& dir, const std::string& name, const std::string& host_name);
  // The disk now in drive `d`, wired to the kernel.
  void inserted(Drive& d);

  std::array<Drive, 26> drives_;
  std::string letters_;  // the drives there are
  char current_ = 'C';
  std::vector<std::shared_ptr<OpenFile>> handles_ = std::vector<std::shared_ptr<OpenFile>>(20);
  std::array<std::uint8_t, 128> default_dta_{};
  void* dta_ = nullptr;
  std::vector<Search> searches_;
  std::set<std::string> hidden_noted_;
  DosPrograms programs_;
  std::set<std::string> unread_bad_;  // the --bad files not read yet
  bool verify_ = false;
  DosError last_error_ = dos_ok;      // function 59h's
  std::int64_t clock_offset_us_ = 0;  // set date and set time move DOS's clock, never the machine's
  struct Lock {
    std::string dos_path;
    const OpenFile* owner;
    std::uint32_t offset, length;
  };
  std::vector<Lock> locks_;  // function 5Ch's regions
  unsigned temporary_names_ = 0;
  std::map<std::uint16_t, std::shared_ptr<OpenFile>> fcb_files_;  // files opened by FCB, by the id kept in the FCB
  std::uint16_t next_fcb_id_ = 1;
};

}  // namespace kitpc
