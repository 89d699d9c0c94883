// DOS 3.3's file services: the drives and their disks, the current
// directories, the handles, the directory search, the file dates and the
// free space, with DOS's function numbers and error codes. The rules are
// DOS's and kept here; the disks (dos/disk.h) hold the files.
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

// Function 56h with this in AL replaces a file of the new name (the kit's own form).
constexpr std::uint8_t rename_replacing = 0xFF;

// The registers of one DOS call (interrupt 0x21), its pointer arguments as
// host pointers: DS:DX (a name or a buffer), DS:SI (function 47h's
// directory, 29h's text), ES:DI (function 56h's new name, 29h's FCB).
// Function 2Fh answers the disk transfer address in `es_bx`; function 4Bh
// takes the command tail of its parameter block in `command_tail` (a count
// byte, the text, CR). On return `carry` is set and AX holds the error code
// when the call failed; `zero` is the zero flag (06h: no key waiting).
struct DosCall {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false, zero = false;
  void* ds_dx = nullptr;
  void* ds_si = nullptr;
  void* es_di = nullptr;
  void* es_bx = nullptr;
  const void* command_tail = nullptr;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx & 0xFF); }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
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
  // `ask`: a drive without a disk is a critical error (else it is just not ready).
  DosError resolve(const char* path, Resolved& out, bool wildcard_last = false, bool ask = true);
  int free_handle() const;
  OpenFile* handle(std::uint16_t h);

  DosError create(DosCall& c);
  DosError open(DosCall& c);
  DosError read(DosCall& c);
  DosError write(DosCall& c);
  DosError seek(DosCall& c);
  DosError close(DosCall& c);
  DosError remove(DosCall& c);
  DosError rename(DosCall& c);
  DosError commit(DosCall& c);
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
  DosError create_new(DosCall& c);
  DosError temporary_file(DosCall& c);
  DosError lock(DosCall& c);
  DosError handle_count(DosCall& c);
  DosError reset_disks();
  // The character functions 01h-0Ch: standard input and output are handles 0 and 1.
  DosError character_io(DosCall& c);
  int input_character(bool check_break, bool echo);
  void output(std::string_view text);
  void buffered_input(std::uint8_t* buffer);
  bool input_ready();
  void said_break();  // Ctrl-C read: "^C" and interrupt 23h
  // Date, time, version, verify, country, extended error, PSP.
  DosError system_call(DosCall& c);
  DosError country(DosCall& c);
  // Function 29h: a file name parsed into an FCB.
  DosError parse_name(DosCall& c);
  // The FCB functions: the FCB at DS:DX (past an extended FCB's header,
  // whose attribute goes into `attrib`), its file's DOS path, its open file.
  DosError fcb_call(DosCall& c);
  static std::uint8_t* fcb_of(DosCall& c, std::uint8_t& attrib);
  std::string fcb_path(const std::uint8_t* fcb, const std::uint8_t* name);
  OpenFile* fcb_file(const std::uint8_t* fcb);
  std::uint8_t fcb_record(OpenFile& f, std::uint8_t* fcb, std::uint32_t number, std::size_t offset,
                          bool writing);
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
  char current_ = 'C';
  std::vector<std::shared_ptr<OpenFile>> handles_ = std::vector<std::shared_ptr<OpenFile>>(20);
  std::array<std::uint8_t, 128> default_dta_{};
  void* dta_ = nullptr;
  std::vector<Search> searches_;
  std::set<std::string> hidden_noted_;
  DosPrograms programs_;
  std::set<std::string> unread_bad_;  // the --bad files not read yet
  bool verify_ = false;
  DosError last_error_ = dos_ok;              // function 59h's
  std::int64_t clock_offset_us_ = 0;          // set date and set time move DOS's clock, never the machine's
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
