/*
 * Carries out DOS file, directory, handle and drive calls on a set of lettered drives whose disks
 * may be host directories or images. A call that takes a path starts in resolve, which picks the
 * drive, applies its current directory and looks the name up; a call that takes a handle starts
 * from a table whose slots share open-file objects. Creating, writing, renaming and removing ask
 * need_disk for a writable disk first. A search keeps its state in the program's transfer area and
 * its directory in a list here. Running a program hands it translated paths, then brings changed
 * copies back.
 */
#include "dos/dos_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "base/errors.h"
#include "base/printable.h"
#include "dos/dos_names.h"
#include "dos/half_made_files.h"

namespace kitpc {

namespace {

// The longest path taken, not counting its terminating zero.
constexpr std::size_t max_path = 127;
constexpr std::int64_t floppy_kb = 1440;
constexpr std::size_t max_tail = 126;            // the command tail's text, without its CR
constexpr std::uint32_t no_search = 0xFFFFFFFF;  // a search with nothing more to find
constexpr std::uint8_t attr_device = 0x40;       // what a search says of a device

// The 32-bit fields of a search lie at offsets 13 and 17 of a byte array, so they are copied
// rather than reached through a cast pointer, which could be misaligned.
void put32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
std::uint32_t get32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// What `path` names on the disk, as its directory's search shows it.
std::string dos_path_of(char letter, const DiskPath& path) {
  // C with the parts GAMES and A.TXT gives C:\GAMES\A.TXT, and no parts at all give C: without a
  // backslash. Locks, --bad files and half-made marks are compared by this text, so its spelling
  // must stay the same for all of them.
  std::string out(1, letter);
  out += ':';
  for (const std::string& part : path) {
    out += '\\';
    out += part;
  }
  return out;
}

}  // namespace

std::string DosFiles::Resolved::dos_dir() const { return dos_path_of(drive->letter, parent()); }

// The order matters: the drives come first, because the --bad files, the current drive and the
// current directory are all checked against them. What the user got wrong is thrown as UsageError.
DosFiles::DosFiles(DosSetup setup) : programs_(std::move(setup.programs)) {
  // Without drives C: is the current directory; one that cannot be read
  // leaves C: without a disk rather than stopping programs that use no DOS.
  const bool default_drive = setup.drives.empty();
  if (default_drive) setup.drives.push_back({'C', {"."}, false, std::nullopt});
  for (DosDriveSetup& s : setup.drives) {
    if (ascii_upper(s.letter) < 'A' || ascii_upper(s.letter) > 'Z')
      throw UsageError("--drive: no drive letter " + printable(std::string(1, s.letter)));
    // A letter given twice lands in the same slot: the later setup replaces the earlier disk set,
    // and letters_ still holds the letter once.
    Drive& d = drives_[static_cast<std::size_t>(ascii_upper(s.letter) - 'A')];
    d.letter = ascii_upper(s.letter);
    if (letters_.find(d.letter) == std::string::npos) letters_ += d.letter;
    // Without a capacity of their own, A: and B: get 1440 KB, which is 1474560 bytes; other
    // letters are left without a figure.
    std::optional<std::int64_t> capacity_bytes;
    if (s.capacity_kb) capacity_bytes = *s.capacity_kb * 1024;
    else if (d.letter <= 'B') capacity_bytes = floppy_kb * 1024;
    // Copied now because the list is moved into the disk set on the next line, while the error
    // message further down still needs the name.
    const std::string first = s.disks.empty() ? "" : s.disks.front();
    d.set.emplace(std::move(s.disks), s.readonly, capacity_bytes);
    // The callback looks `activity` up when it fires, so it may be set after construction. It
    // holds `this`, so the object must stay where it was built.
    d.set->activity = [this, letter = d.letter] {
      if (activity) activity(letter);
    };
    std::string error;
    // A drive set up without disks is simply empty and no error. A first disk that does not open
    // stops the start, except on the C: that was added by default.
    if (d.set->size() && !d.set->insert(0, &error) && !default_drive)
      throw UsageError("--drive: cannot open " + printable(first) + ": " + error);
    inserted(d);
  }
  for (std::size_t i = 0; i < 5; ++i) {  // the standard handles
    auto device = std::make_shared<OpenFile>();
    // Handles 0 to 2 are CON, 3 is AUX and 4 is PRN. Each has an open-file object of its own, so
    // binary mode set on handle 0 does not show on handle 1.
    device->device = i < 3 ? "CON" : i == 3 ? "AUX" : "PRN";
    handles_[i] = std::move(device);
  }
  dta_ = default_dta_.data();
  programs_.note = [this](const std::string& line) {
    if (note) note(line);
  };
  programs_.waiting = [this] {
    if (waiting) waiting();
  };
  for (const std::string& bad : setup.bad_files) {
    std::string path = bad;
    // Brought to the spelling dos_path_of gives, since read looks the file up by that text:
    // c:/data/x.txt becomes C:\DATA\X.TXT. The shortest path accepted is a drive, a backslash and
    // one character.
    for (char& c : path) c = c == '/' ? '\\' : ascii_upper(c);
    if (path.size() < 4 || path[1] != ':' || path[2] != '\\')
      throw UsageError("--bad: expected L:\\PATH, not " + printable(bad));
    if (!drive(path[0])) throw UsageError("--bad: no drive " + path.substr(0, 2));
    unread_bad_.insert(path);
  }
  char cd = 'C';
  // C: is preferred when it exists, else the first drive listed. The list has an entry here,
  // because an empty one was given C: above.
  if (setup.current_drive) cd = ascii_upper(*setup.current_drive);
  else if (!drive('C')) cd = ascii_upper(setup.drives.front().letter);
  if (!drive(cd)) throw UsageError(std::string("--cd: no drive ") + cd + ":");
  current_ = cd;
  if (!setup.current_dir.empty()) {
    // The directory is taken from the root, so WORK on C: becomes C:\WORK. One given with a
    // leading backslash works too, as resolve skips repeated separators.
    const std::string path = std::string(1, cd) + ":\\" + setup.current_dir;
    if (serve([&] { return change_directory(path.c_str()); }) != dos_ok)
      throw UsageError("--cd: no directory " + printable(path));
  }
  // Read again once the run's log is there to say what DOS does not see.
  for (Drive& d : drives_)
    if (d.letter && !d.set->empty()) d.set->disk()->forget();
}

DosFiles::~DosFiles() {
  handles_ = {};  // open files end before their disks
  for (Drive& d : drives_)
    if (d.letter && !d.set->empty()) d.set->disk()->flush();
}

// Must follow each change of a drive's disk. The current directory belonged to the old disk, so it
// goes back to the root, and the new disk object needs its own callback for names DOS cannot show.
// An emptied drive has no disk to hang one on.
void DosFiles::inserted(Drive& d) {
  d.cwd.clear();
  if (d.set->empty()) return;
  d.set->disk()->hidden = [this, letter = d.letter](const std::string& dir, const std::string& name,
                                                    const std::string& host_name) {
    hidden(letter, dir, name, host_name);
  };
}

void DosFiles::hidden(char letter, const std::string& dir, const std::string& name, const std::string& host_name) {
  const std::string line = "hidden " + std::string(1, letter) + ":" + dir + "\\" + name + " " + host_name;
  // Each line is told once per run. The set is touched only when `note` is there, so names met
  // before the log exists are not marked as told and can still be reported later.
  if (note && hidden_noted_.insert(line).second) note(line);
}

bool DosFiles::insert(char letter, int index) {
  Drive* d = drive(letter);
  if (!d || !d->set->insert(index)) return false;
  inserted(*d);
  return true;
}

// Gives nothing when there is no such drive or the set does not change; the drive then keeps its
// current directory.
std::optional<int> DosFiles::change_disk(char letter, std::string_view which) {
  Drive* d = drive(letter);
  if (!d) return std::nullopt;
  const std::optional<int> disk = d->set->change(which);
  if (disk) inserted(*d);
  return disk;
}

std::optional<DosFiles::DiskStatus> DosFiles::disk_status(char letter) const {
  letter = ascii_upper(letter);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const Drive& d = drives_[static_cast<std::size_t>(letter - 'A')];
  if (!d.letter) return std::nullopt;
  return d.set->status();
}

// Takes either case. Gives null for anything but a letter and for a slot whose letter is still
// zero, which marks a drive not set up.
DosFiles::Drive* DosFiles::drive(char letter) {
  letter = ascii_upper(letter);
  if (letter < 'A' || letter > 'Z') return nullptr;
  Drive& d = drives_[static_cast<std::size_t>(letter - 'A')];
  return d.letter ? &d : nullptr;
}

// Numbers as DOS calls pass them: 0 is the current drive, 1 is A:, so 3 gives 'A' + 2, which is
// C:. select_disk counts from 0 for A: instead.
DosFiles::Drive* DosFiles::drive_number(int number) {
  return number == 0 ? drive(current_) : number <= 26 ? drive(static_cast<char>('A' + number - 1)) : nullptr;
}

// Returns once the drive holds a disk fit for the call, or with the error when the user gives up.
// The state is read again on each turn, because the disk may have been changed while the question
// stood. Any answer but retry ends the loop, as does having no callback to ask.
DosError DosFiles::need_disk(Drive& d, bool writing) {
  if (using_drive) using_drive(d.letter);
  for (;;) {
    const bool empty = d.set->empty();
    if (!empty && !(writing && d.set->write_protected())) {
      d.set->used();
      return dos_ok;
    }
    // The code is 2 for a drive without a disk and 0 for a write-protected one. An empty drive is
    // reported as empty even when the call wants to write.
    const CriticalError error{d.letter, empty ? 2 : 0, writing};
    if (critical && critical(error) == CriticalAnswer::retry) continue;
    return empty ? dos_drive_not_ready : dos_write_protected;
  }
}

// Parses the whole path before it touches the disk, then looks the name up as `lookup` asks.
// Success does not mean that the file exists: callers must still test root(), device and entry,
// and an absent last name leaves entry empty. With `ask` false an empty drive fails at once and
// the user is not questioned.
DosError DosFiles::resolve(const char* path, Resolved& out, bool wildcard_last, bool ask, Lookup lookup) {
  if (!path) return dos_invalid_memory_address;
  // Looks at no more than 128 bytes, so a path that lacks its terminating zero is refused instead
  // of being read on without end.
  std::string_view p(path, ::strnlen(path, max_path + 1));
  if (p.size() > max_path) return dos_path_not_found;
  char letter = current_;
  if (p.size() >= 2 && p[1] == ':') {
    letter = ascii_upper(p[0]);
    p.remove_prefix(2);
  }
  Drive* d = drive(letter);
  if (!d) return dos_path_not_found;  // a path on a drive there is not leads nowhere
  out.drive = d;
  const bool absolute = !p.empty() && (p.front() == '\\' || p.front() == '/');
  // A separator after a name leaves the name a directory without a name
  // beneath it to work on.
  const bool trailing = p.size() > 1 && (p.back() == '\\' || p.back() == '/');
  // A path without a leading separator starts from the current directory of its own drive, not of
  // the current drive: D:X.TXT with D: in \WORK gives WORK and X.TXT.
  if (!absolute) out.parts = d->cwd;
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  bool named = false;  // the path names anything beyond its drive and separators
  // Takes one part per turn. From \WORK, the path ..\SUB\.\A.TXT first drops WORK, then adds SUB,
  // skips the dot and adds A.TXT. Separators after a part are removed before `last` is worked out,
  // so a run of them counts as one.
  while (!p.empty()) {
    const auto sep = std::find_if(p.begin(), p.end(), separator);
    const std::string_view part = p.substr(0, static_cast<std::size_t>(sep - p.begin()));
    p.remove_prefix(part.size());
    while (!p.empty() && separator(p.front())) p.remove_prefix(1);
    if (part.empty()) continue;
    named = true;
    const bool last = p.empty();
    if (part == ".") continue;
    if (part == "..") {
      if (!out.parts.empty()) out.parts.pop_back();  // at the root it stays there
      continue;
    }
    const std::string taken = given_name(part);
    std::optional<std::string> name;
    if (!(last && wildcard_last)) {
      name = dos_name(taken);  // in upper case
    } else if (search_pattern(taken)) {
      // A pattern is kept as it was given, apart from its case, because find_first builds the
      // search pattern from this name again.
      name = taken;
      for (char& c : *name) c = ascii_upper(c);
    }
    // A name that cannot be a DOS name is a missing file in last place and a missing directory
    // anywhere before it.
    if (!name) return last ? dos_file_not_found : dos_path_not_found;
    out.parts.push_back(std::move(*name));
  }
  if (trailing && named) return dos_path_not_found;
  if (!ask && d->set->empty()) return dos_drive_not_ready;
  if (const DosError e = ask ? need_disk(*d, /*writing=*/false) : dos_ok) return e;
  // The root has neither name nor entry, which is why callers test root() before they rely on
  // entry.
  if (out.root()) return dos_ok;
  out.name = out.parts.back();
  // A device's name is looked up all the same: in a directory there is not, it is not there.
  if (lookup == Lookup::none && !dos_device(out.name)) return dos_ok;
  Disk& disk = out.disk();
  // For a search the last part is a pattern and cannot be looked up; it is enough that the
  // directory above it exists.
  if (wildcard_last) {
    std::optional<DiskEntry> dir;
    if (const DosError e = disk.lookup_kind(out.parent(), dir)) return e;
    return dir && (dir->attrib & attr_directory) ? dos_ok : dos_path_not_found;
  }
  std::optional<DiskEntry> entry;
  if (const DosError e = lookup == Lookup::kind ? disk.lookup_kind(out.parts, entry) : disk.lookup(out.parts, entry))
    return e;
  // A device's name wins over a file of that name: entry stays empty, so callers must test device
  // before they take an empty entry for a missing file.
  if (const std::optional<std::string> device = dos_device(out.name)) {
    out.device = device;
    return dos_ok;
  }
  out.entry = std::move(entry);
  return dos_ok;
}

// The lowest free slot is given out first, as DOS does. A program that closes handle 1 and then
// duplicates another counts on getting 1 back while 0 is open.
int DosFiles::free_handle() const {
  for (std::size_t i = 0; i < handles_.size(); ++i)
    if (!handles_[i]) return static_cast<int>(i);
  return -1;
}

DosFiles::OpenFile* DosFiles::handle(std::uint16_t h) { return h < handles_.size() ? handles_[h].get() : nullptr; }

// Calls can nest, so the disks are told of a beginning at the outermost scope alone, when the
// depth was 0, and of the end when it is back at 0. Empty drives have no disk to tell.
DosFiles::CallScope::CallScope(DosFiles& f) : files(f) {
  if (files.call_depth_++) return;
  for (const char letter : files.letters_)
    if (const std::shared_ptr<Disk>& disk = files.drives_[static_cast<std::size_t>(letter - 'A')].set->disk())
      disk->call_begins();
}

DosFiles::CallScope::~CallScope() {
  if (--files.call_depth_) return;
  for (const char letter : files.letters_)
    if (const std::shared_ptr<Disk>& disk = files.drives_[static_cast<std::size_t>(letter - 'A')].set->disk())
      disk->call_ends();
}

// Here 0 is A:. A number without a drive changes nothing and is no error. The result is the count
// of letters, told as at least 5: with C: alone it is 5, with a drive G: it is 7.
std::uint8_t DosFiles::select_disk(std::uint8_t number) {
  if (number < 26 && drive(static_cast<char>('A' + number))) current_ = static_cast<char>('A' + number);
  int last = 5;
  for (const Drive& d : drives_)
    if (d.letter) last = std::max(last, d.letter - 'A' + 1);
  return static_cast<std::uint8_t>(last);
}

// Both handles share one open-file object, and with it the position, the access, the binary mode
// and the locks.
DosError DosFiles::duplicate(std::uint16_t h, std::uint16_t& copy) {
  const int free = free_handle();
  if (!handle(h)) return dos_invalid_handle;
  if (free < 0) return dos_too_many_open_files;
  handles_[static_cast<std::size_t>(free)] = handles_[h];
  copy = static_cast<std::uint16_t>(free);
  return dos_ok;
}

// The target may be open already: the assignment lets go of what it held. When both numbers are
// the same nothing changes.
DosError DosFiles::force_duplicate(std::uint16_t h, std::uint16_t target) {
  if (!handle(h) || target >= handles_.size()) return dos_invalid_handle;
  handles_[target] = handles_[h];
  return dos_ok;
}

DosError DosFiles::create(const char* path, std::uint16_t attrib, std::uint16_t& handle) {
  Resolved r;
  if (const DosError e = resolve(path, r)) return e;
  // The handle is found before the disk is asked to create anything, so a full table does not
  // leave behind a file the program has no handle for.
  const int h = free_handle();
  if (h < 0) return dos_too_many_open_files;
  auto file = std::make_shared<OpenFile>();
  file->letter = r.drive->letter;
  if (r.device) {
    file->device = r.device;
  } else {
    if (r.root() || (r.entry && (r.entry->attrib & (attr_directory | attr_readonly)))) return dos_access_denied;
    if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
    if (const DosError e = r.disk().create(r.parts, static_cast<std::uint8_t>(attrib), file->file)) return e;
    file->dos_path = dos_path_of(r.drive->letter, r.parts);
  }
  handles_[static_cast<std::size_t>(h)] = std::move(file);
  handle = static_cast<std::uint16_t>(h);
  return dos_ok;
}

DosError DosFiles::open(const char* path, std::uint8_t mode, std::uint16_t& handle) {
  // The low three bits give the access: 0 reads, 1 writes, 2 does both. The bits above them are
  // ignored, so 42h opens as 2.
  const int access = mode & 7;
  if (access > 2) return dos_invalid_access_code;
  Resolved r;
  // The disk tells whether the file is there and may be opened so.
  if (const DosError e = resolve(path, r, /*wildcard_last=*/false, /*ask=*/true, Lookup::none)) return e;
  const int h = free_handle();
  if (h < 0) return dos_too_many_open_files;
  auto file = std::make_shared<OpenFile>();
  file->letter = r.drive->letter;
  file->access = access;
  if (r.device) {
    file->device = r.device;
  } else {
    if (r.root()) return dos_file_not_found;
    if (const DosError e = r.disk().open(r.parts, access, file->file)) return e;
    file->dos_path = dos_path_of(r.drive->letter, r.parts);
  }
  handles_[static_cast<std::size_t>(h)] = std::move(file);
  handle = static_cast<std::uint16_t>(h);
  return dos_ok;
}

DosError DosFiles::close(std::uint16_t h) {
  if (!handle(h)) return dos_invalid_handle;
  // The last handle of an open file takes its locks with it.
  if (handles_[h].use_count() == 1)
    std::erase_if(locks_, [owner = handles_[h].get()](const Lock& l) { return l.owner == owner; });
  handles_[h].reset();
  return dos_ok;
}

// The console branch ends at CR or when the buffer is full; other devices give 0 bytes, which a
// program takes for the end of the file.
DosError DosFiles::read(std::uint16_t h, void* to, std::uint16_t count, std::uint16_t& read_count) {
  OpenFile* f = handle(h);
  if (!f) return dos_invalid_handle;
  if (f->access == 1) return dos_access_denied;
  if (!to && count) return dos_invalid_memory_address;
  auto* buffer = static_cast<char*>(to);
  std::size_t done = 0;
  if (f->device) {
    // The console gives a line as it is typed, ended by CR LF.
    while (*f->device == "CON" && console_read && done < count) {
      // Each character is echoed as it is read, CR as CR LF. Typing AB and Enter into a 128-byte
      // buffer gives four bytes, A, B, CR and LF; the LF is added when there is room for it.
      const char ch = static_cast<char>(console_read());
      if (console_write) console_write(ch == '\r' ? std::string_view("\r\n") : std::string_view(&ch, 1));
      buffer[done++] = ch;
      if (ch == '\r') {
        if (done < count) buffer[done++] = '\n';
        break;
      }
    }
  } else {
    drive(f->letter)->set->used();
    // The first read of a --bad file meets a sector that cannot be read.
    if (count && unread_bad_.erase(f->dos_path)) {
      // The name was erased before the question is put, so each listed file fails once: a retry
      // goes on to the real read below, and so does a later call. A read of 0 bytes does not use
      // the failure up.
      const CriticalError error{f->letter, 8, false};
      if (!critical || critical(error) != CriticalAnswer::retry) return dos_sector_not_found;
    }
    if (f->before_start) return dos_access_denied;
    if (const DosError e = f->file->read(buffer, count, done)) return e;
  }
  read_count = static_cast<std::uint16_t>(done);
  return dos_ok;
}

DosError DosFiles::write(std::uint16_t h, const void* from, std::uint16_t count, std::uint16_t& written) {
  OpenFile* f = handle(h);
  if (!f) return dos_invalid_handle;
  if (f->access == 0) return dos_access_denied;
  if (!from && count) return dos_invalid_memory_address;
  const auto* buffer = static_cast<const char*>(from);
  if (f->device) {
    if (*f->device == "CON" && console_write && count) console_write(std::string_view(buffer, count));
    written = count;  // NUL and the ports without a peer swallow it
    return dos_ok;
  }
  if (f->before_start) return dos_access_denied;
  if (const DosError e = need_disk(*drive(f->letter), /*writing=*/true)) return e;
  std::size_t done = 0;
  // A count of 0 is passed on as well, because DOS programs use an empty write to set a file's
  // length at the current position.
  if (const DosError e = f->file->write(buffer, count, done)) return e;
  // Remembered for reset_disks, which commits the files written to, and for device_information,
  // which clears a bit for them.
  f->written = true;
  written = static_cast<std::uint16_t>(done);
  return dos_ok;
}

// At position 10, a move of -15 from there gives -5: it is kept in before_start and told as
// FFFFFFFBh, and the call succeeds. A further move of +8 counts from -5, reaches 3 and clears
// before_start again.
DosError DosFiles::seek(std::uint16_t h, std::uint8_t origin, std::int32_t offset, std::uint32_t& new_position) {
  OpenFile* f = handle(h);
  if (!f) return dos_invalid_handle;
  if (origin > 2) return dos_invalid_function;
  std::int64_t position = 0;
  if (!f->device) {
    // A position before the start is taken and told; the read or write
    // that follows fails, and a seek from it counts from there.
    std::int64_t now = 0, base = 0;
    // Asks for the host's position without moving it, for a move that counts from the current
    // place.
    if (const DosError e = f->file->seek(0, 1, now)) return e;
    if (origin == 1) base = f->before_start.value_or(now);
    if (origin == 2)
      if (const DosError e = f->file->seek(0, 2, base)) return e;
    position = base + offset;
    if (position < 0) {
      f->before_start = position;
    } else {
      f->before_start.reset();
      // A DOS file stays below 2 GB: a position beyond is as far as the host goes.
      const auto at = static_cast<std::int32_t>(std::min<std::int64_t>(position, 0x7FFFFFFF));
      if (const DosError e = f->file->seek(at, 0, now)) return e;
    }
  }
  // The program is told the position it asked for, even where the host file was stopped at
  // 7FFFFFFFh. A device tells 0.
  new_position = static_cast<std::uint32_t>(position & 0xFFFFFFFF);
  return dos_ok;
}

// Goes in the order that the other calls changing a name follow too: resolve, refuse by what is
// there, ask for a writable disk, then act. A call that is refused anyway thus raises no
// write-protect question.
DosError DosFiles::remove(const char* path) {
  Resolved r;
  if (const DosError e = resolve(path, r)) return e;
  if (r.device) return dos_access_denied;
  if (!r.entry) return dos_file_not_found;
  if (r.entry->attrib & (attr_directory | attr_readonly)) return dos_access_denied;
  if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
  return r.disk().remove(r.parts);
}

DosError DosFiles::rename(const char* from_path, const char* to_path, bool replace) {
  Resolved from, to;
  // A read-only file may be renamed; what it is to be replaced by may not.
  if (const DosError e = resolve(from_path, from, /*wildcard_last=*/false, /*ask=*/true, Lookup::kind)) return e;
  if (const DosError e = resolve(to_path, to)) return e;
  // Comparing pointers is enough, since each letter has one slot. A rename therefore works within
  // a drive, whatever the two paths look like.
  if (from.drive != to.drive) return dos_not_same_device;
  if (from.device || to.device || from.root() || to.root()) return dos_access_denied;
  if (!from.entry) return dos_file_not_found;
  // The kit's replacing rename: a file of the new name, neither a directory
  // nor read-only, is replaced in the same step, so that a program that
  // writes a new file beside an old one never leaves neither behind.
  if (to.entry &&
      !(replace && !(from.entry->attrib & attr_directory) && !(to.entry->attrib & (attr_directory | attr_readonly))))
    return dos_access_denied;
  // A file may move to another directory, a directory may not: \A\F.TXT can become \B\F.TXT, but
  // \A\SUB cannot become \B\SUB.
  if ((from.entry->attrib & attr_directory) && from.parent() != to.parent()) return dos_access_denied;
  if (const DosError e = need_disk(*from.drive, /*writing=*/true)) return e;
  // The last argument tells the disk that a file of the new name is there and is to be replaced.
  return from.disk().rename(from.parts, to.parts, to.entry.has_value());
}

DosError DosFiles::commit(std::uint16_t h) {
  OpenFile* f = handle(h);
  if (!f) return dos_invalid_handle;
  // Nothing can be waiting to be written for a device or for a handle opened to read.
  if (f->device || f->access == 0) return dos_ok;
  return f->file->commit();
}

DosError DosFiles::file_time(std::uint16_t h, std::uint16_t& date, std::uint16_t& time) {
  OpenFile* f = handle(h);
  if (!f) return dos_invalid_handle;
  if (f->device) {
    // A device has no stored time, so it tells the present one.
    dos_date_time(std::time(nullptr), date, time);
    return dos_ok;
  }
  return f->file->date_time(date, time);
}

DosError DosFiles::set_file_time(std::uint16_t h, std::uint16_t date, std::uint16_t time) {
  OpenFile* f = handle(h);
  if (!f) return dos_invalid_handle;
  if (f->device) return dos_ok;
  if (const DosError e = need_disk(*drive(f->letter), /*writing=*/true)) return e;
  return f->file->set_date_time(date, time);
}

// Function 44h, IOCTL. Of a drive: 08h whether its disk is removable, 09h
// whether it is remote, 0Eh and 0Fh which letter a single floppy drive
// stands for.
DosError DosFiles::drive_removable(std::uint8_t number, bool& removable) {
  const Drive* d = drive_number(number);
  if (!d) return dos_invalid_drive;
  removable = d->letter <= 'B';
  return dos_ok;
}

DosError DosFiles::drive_remote(std::uint8_t number, bool& remote) {
  if (!drive_number(number)) return dos_invalid_drive;
  remote = false;
  return dos_ok;
}

// Tells the letter as a number from 1, so a floppy now standing for A: gives 1 and for B: gives 2.
// The answer 0 means that the drive does not go by more than one letter, which holds for C: and
// beyond.
DosError DosFiles::floppy_drive_letter(std::uint8_t number, std::uint8_t& letter) {
  const Drive* d = drive_number(number);
  if (!d) return dos_invalid_drive;
  const std::optional<int> floppy = d->letter <= 'B' && floppy_letter ? floppy_letter() : std::nullopt;
  letter = floppy ? static_cast<std::uint8_t>(*floppy + 1) : 0;
  return dos_ok;
}

DosError DosFiles::set_floppy_drive_letter(std::uint8_t number, std::uint8_t& letter) {
  const Drive* d = drive_number(number);
  if (!d) return dos_invalid_drive;
  const int index = d->letter - 'A';
  // A value here says that one floppy drive serves both letters. Without one nothing is switched
  // and the answer is 0, still a success.
  const std::optional<int> floppy = index <= 1 && floppy_letter ? floppy_letter() : std::nullopt;
  if (floppy && set_floppy_letter) set_floppy_letter(index);
  letter = floppy ? static_cast<std::uint8_t>(index + 1) : 0;
  return dos_ok;
}

// Of a handle: 00h its device information, 01h sets a device's (bit 5
// binary mode), 06h its input status, 0Ah whether it is remote.
DosError DosFiles::device_information(std::uint16_t h, std::uint16_t& info) {
  const OpenFile* f = handle(h);
  if (!f) return dos_invalid_handle;
  if (!f->device) {
    // The low bits are the drive, 0 for A:, and 40h is set until the file is written to. A file on
    // C: gives 42h at first and 02h after a write.
    info = static_cast<std::uint16_t>((f->letter - 'A') | (f->written ? 0 : 0x40));
    return dos_ok;
  }
  // bit 7 a device; CON standard input (0), output (1) and fast (4); NUL bit 2
  const std::string& name = *f->device;
  info = name == "CON" ? 0x80D3 : name == "NUL" ? 0x8084 : 0x80C0;
  if (f->raw) info |= 0x20;
  return dos_ok;
}

DosError DosFiles::set_device_information(std::uint16_t h, std::uint16_t info) {
  OpenFile* f = handle(h);
  if (!f) return dos_invalid_handle;
  // Files cannot be set, and the upper byte must be clear, so a program has to mask what it read
  // before it writes it back. Of the rest, bit 5 alone is kept.
  if (!f->device || (info >> 8) != 0) return dos_invalid_function;
  f->raw = (info & 0x20) != 0;
  return dos_ok;
}

DosError DosFiles::input_status(std::uint16_t h, bool& ready) {
  OpenFile* f = handle(h);
  if (!f) return dos_invalid_handle;
  // Ready: a key waiting at the console, a file not at its end.
  ready = true;
  if (f->device && *f->device == "CON") {
    ready = console_ready && console_ready();
  } else if (!f->device) {
    std::int64_t position = 0, end = 0;
    // Finds the end by seeking there and then puts the position back, so the order of the three
    // seeks matters. A file of 10 bytes at position 10 is not ready, nor is one whose seek fails.
    ready = !f->before_start && f->file->seek(0, 1, position) == dos_ok && f->file->seek(0, 2, end) == dos_ok &&
            f->file->seek(static_cast<std::int32_t>(position), 0, position) == dos_ok && position < end;
  }
  return dos_ok;
}

DosError DosFiles::handle_remote(std::uint16_t h, std::uint16_t& info) {
  if (const DosError e = device_information(h, info)) return e;
  // A device's word has bit 15 set to say that it is a device, but in this answer the bit would
  // mean remote: CON's 80D3h becomes 00D3h.
  info &= 0x7FFF;  // bit 15 clear: local
  return dos_ok;
}

DosError DosFiles::attributes(const char* path, std::uint16_t& attrib) {
  Resolved r;
  if (const DosError e = resolve(path, r)) return e;
  if (r.device || r.root() || !r.entry) return dos_file_not_found;
  attrib = r.entry->attrib;
  return dos_ok;
}

DosError DosFiles::set_attributes(const char* path, std::uint16_t attrib) {
  Resolved r;
  if (const DosError e = resolve(path, r)) return e;
  if (r.device || r.root() || !r.entry) return dos_file_not_found;
  if (attrib & (attr_label | attr_directory)) return dos_access_denied;
  if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
  return r.disk().set_attributes(r.parts, static_cast<std::uint8_t>(attrib));
}

DosError DosFiles::make_directory(const char* path) {
  Resolved r;
  if (const DosError e = resolve(path, r)) return e;
  // Any entry of that name stands in the way, be it a file or a directory.
  if (r.device || r.root() || r.entry) return dos_access_denied;
  if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
  return r.disk().make_directory(r.parts);
}

DosError DosFiles::remove_directory(const char* path) {
  Resolved r;
  if (const DosError e = resolve(path, r)) return e;
  if (r.root() || r.device) return dos_access_denied;
  if (!r.entry || !(r.entry->attrib & attr_directory)) return dos_path_not_found;
  // Compared with the current directory of the path's own drive, even if another drive is current.
  // The parts can be compared as they are, since both went through resolve.
  if (r.parts == r.drive->cwd) return dos_remove_current_directory;
  if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
  return r.disk().remove_directory(r.parts);
}

DosError DosFiles::change_directory(const char* path) {
  Resolved r;
  if (const DosError e = resolve(path, r)) return e;
  if (!r.root() && (!r.entry || !(r.entry->attrib & attr_directory))) return dos_path_not_found;
  // Changes the directory of the drive in the path; the current drive stays. A path to D: given
  // while on C: shows its effect when D: is used next.
  r.drive->cwd = r.parts;
  return dos_ok;
}

DosError DosFiles::current_directory(std::uint8_t number, char* buffer) {
  const Drive* d = drive_number(number);
  if (!d) return dos_invalid_drive;
  if (!buffer) return dos_invalid_memory_address;
  std::string path;
  // Joined without drive or leading backslash, as DOS tells it: GAMES\OLD, and an empty string for
  // the root. The remembered directory is told without asking the disk.
  for (const std::string& part : d->cwd) path += (path.empty() ? "" : "\\") + part;
  std::memcpy(buffer, path.c_str(), path.size() + 1);  // DOS's 64 bytes hold the longest
  return dos_ok;
}

namespace {
// One entry found by a directory search, in the program's transfer area;
// the search goes on after entry `next`.
void put_found(DosFoundEntry& found, const DiskEntry& entry, std::uint32_t next) {
  found.attrib = entry.attrib;
  found.size = static_cast<std::uint32_t>(entry.size);
  found.date = entry.date;
  found.time = entry.time;
  // Cut to the field if need be and ended by a zero in any case.
  std::snprintf(found.name, sizeof found.name, "%s", entry.name.c_str());
  put32(found.reserved + 17, next);
}
}  // namespace

DosError DosFiles::find_first(const char* path, std::uint16_t attrib) {
  if (!dta_) return dos_invalid_memory_address;
  Resolved r;
  if (const DosError e = resolve(path, r, /*wildcard_last=*/true)) return e;
  if (r.root()) return dos_file_not_found;
  const std::optional<std::string> pattern = search_pattern(r.name);
  if (!pattern) return dos_file_not_found;
  auto& found = *static_cast<DosFoundEntry*>(dta_);
  // A device is found by its name alone, once, with the device bit.
  if (const std::optional<std::string> device = dos_device(r.name);
      device && r.name.find_first_of("?*") == std::string::npos) {
    // The search number is set to one that no list entry can have, so the next find_next reports
    // that there are no more files.
    DiskEntry entry{*device, attr_device, 0, 0, 0};
    dos_date_time(std::time(nullptr), entry.date, entry.time);
    put_found(found, entry, 0);
    put32(found.reserved + 13, no_search);
    return dos_ok;
  }
  const DiskPath dir = r.parent();
  // The reserved bytes have no room for a path, so the directory goes into searches_ and its index
  // into the transfer area. An equal letter and directory use the same index again, which keeps
  // the list from growing with each search. Entries must keep their places, as a program may go on
  // with an old search at any time.
  std::size_t id = 0;
  while (id < searches_.size() && !(searches_[id].letter == r.drive->letter && searches_[id].dir == dir)) ++id;
  if (id == searches_.size()) searches_.push_back({r.drive->letter, dir});
  // The layout fill_found reads back: byte 0 the drive letter, 1 the attributes asked for, 2 to 12
  // the pattern, 13 to 16 the index into searches_, 17 to 20 where to go on.
  found.reserved[0] = static_cast<std::uint8_t>(r.drive->letter);
  found.reserved[1] = static_cast<std::uint8_t>(attrib);
  std::memcpy(found.reserved + 2, pattern->data(), 11);
  put32(found.reserved + 13, static_cast<std::uint32_t>(id));
  put32(found.reserved + 17, 0);
  return fill_found(found);
}

DosError DosFiles::create_new(const char* path, std::uint16_t attrib, std::uint16_t& handle) {
  Resolved r;
  if (const DosError e = resolve(path, r)) return e;
  // A device has no entry, so it passes this test and is opened by create, which resolves the path
  // once more.
  if (r.entry) return dos_file_exists;
  return create(path, attrib, handle);
}

// The caller's buffer holds a directory and must have room for 13 bytes more, as the name is put
// after it. It is written to once the file has been made, so a failure leaves it as it was.
DosError DosFiles::temporary_file(char* path, std::uint16_t attrib, std::uint16_t& handle) {
  if (!path) return dos_invalid_memory_address;
  std::string dir(path, ::strnlen(path, max_path + 1));
  if (dir.size() > max_path - 13) return dos_path_not_found;
  // A path ending in a colon gets no backslash, so that it keeps meaning the current directory of
  // that drive.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  for (int tries = 0; tries < 1000; ++tries) {
    char name[9];
    // Eight hexadecimal digits from the time in hundredths of a second plus a counter: 12,340,000
    // microseconds give 1234, and with the counter at 5 the name is 000004D7. The counter moves on
    // with each try, so a name already taken leads to another.
    std::snprintf(name, sizeof name, "%08X",
                  static_cast<unsigned>((local_time_us ? local_time_us() / 10'000 : 0) + temporary_names_++));
    const std::string full = dir + name;
    std::uint16_t made = 0;
    const DosError e = create_new(full.c_str(), attrib, made);
    if (e == dos_file_exists) continue;
    if (e) return e;
    std::memcpy(path, full.c_str(), full.size() + 1);
    handle = made;
    return dos_ok;
  }
  return dos_access_denied;
}

// Function 5Ch: a region may not overlap one locked already, by any
// handle; an unlock names a region exactly as it was locked.
DosError DosFiles::lock(std::uint16_t h, bool unlock, std::uint32_t offset, std::uint32_t length) {
  const std::shared_ptr<OpenFile> f = h < handles_.size() ? handles_[h] : nullptr;
  if (!f) return dos_invalid_handle;
  if (f->device) return dos_access_denied;
  // Added up in 64 bits, since offset plus length may pass 4 GB. Regions end before `end`: with
  // bytes 0 to 99 locked, a lock at 100 does not overlap.
  const std::uint64_t end = std::uint64_t{offset} + length;
  if (!unlock) {
    for (const Lock& l : locks_)
      if (l.dos_path == f->dos_path && offset < std::uint64_t{l.offset} + l.length && l.offset < end)
        return dos_lock_violation;
    locks_.push_back({f->dos_path, f.get(), offset, length});
    return dos_ok;
  }
  // The owner must match as well. A duplicated handle shares it and may unlock; another open of
  // the same file may not.
  const auto at = std::find_if(locks_.begin(), locks_.end(), [&](const Lock& l) {
    return l.owner == f.get() && l.offset == offset && l.length == length;
  });
  if (at == locks_.end()) return dos_lock_violation;
  locks_.erase(at);
  return dos_ok;
}

// Function 67h: a table may not shrink past a handle open beyond its new end.
DosError DosFiles::set_handle_count(std::uint16_t wanted) {
  if (wanted > 255) return dos_insufficient_memory;
  // The table keeps at least 20 slots, so asking for 5 gives 20. The slots that would go are
  // checked before the table is resized, so a refusal changes nothing.
  const std::size_t count = std::max<std::size_t>(wanted, 20);
  for (std::size_t h = count; h < handles_.size(); ++h)
    if (handles_[h]) return dos_too_many_open_files;
  handles_.resize(count);
  return dos_ok;
}

// Function 0Dh: what was written reaches the disks.
DosError DosFiles::reset_disks() {
  // Files are committed before the disks are flushed, so that the flush takes in what the commits
  // handed over.
  for (const std::shared_ptr<OpenFile>& f : handles_)
    if (f && f->file && f->written) f->file->commit();
  for (const auto& [id, f] : fcb_files_)
    if (f->written) f->file->commit();
  for (Drive& d : drives_)
    if (d.letter && !d.set->empty()) d.set->disk()->flush();
  return dos_ok;
}

DosError DosFiles::find_next() {
  if (!dta_) return dos_invalid_memory_address;
  // The whole state comes from the transfer area, so a program can run several searches side by
  // side by giving each an area of its own.
  return fill_found(*static_cast<DosFoundEntry*>(dta_));
}

DosError DosFiles::fill_found(DosFoundEntry& found) {
  const std::uint32_t id = get32(found.reserved + 13);
  // The bytes lie in the program's memory and may hold anything, so the index and the letter are
  // both checked before they are used.
  if (id >= searches_.size() || searches_[id].letter != static_cast<char>(found.reserved[0])) return dos_no_more_files;
  const Search& search = searches_[id];
  Drive* d = drive(search.letter);
  if (!d) return dos_no_more_files;
  if (const DosError e = need_disk(*d, /*writing=*/false)) return e;
  Disk& disk = *d->set->disk();
  const std::uint8_t wanted = found.reserved[1];
  const std::string pattern(reinterpret_cast<const char*>(found.reserved + 2), 11);
  std::uint32_t index = get32(found.reserved + 17);
  // The volume label comes first, from the root: alone when the label is
  // all that is asked for, before the entries the other bits take else.
  const std::uint32_t label_done = wanted & attr_label ? 0x80000000u : 0;
  if (label_done && !(index & label_done)) {
    std::optional<DiskEntry> label = disk.label();
    if (label && search.dir.empty()) {
      // A label longer than 8 characters is shown like a file name: MYDISKNAME1 becomes
      // MYDISKNA.ME1.
      if (label->name.size() > 8) label->name = label->name.substr(0, 8) + "." + label->name.substr(8);
      if (pattern_matches(pattern, label->name)) {
        put_found(found, *label, label_done);
        return dos_ok;
      }
    }
  }
  if (wanted == attr_label) return dos_no_more_files;
  const auto takes = [&](const DiskEntry& e) {
    // Hidden, system and directory entries need their bit in the request; plain files are taken in
    // any case. Asking for directories gives files and directories, but not a hidden directory.
    return pattern_matches(pattern, e.name) && (e.attrib & (attr_hidden | attr_system | attr_directory) & ~wanted) == 0;
  };
  DiskEntry entry;
  index &= ~label_done;
  const DosError e = disk.find(search.dir, index, takes, entry);
  // Stored before the error is looked at, so that a search that found nothing goes on from where
  // it ended.
  put32(found.reserved + 17, index | label_done);
  if (e) return e;
  put_found(found, entry, index | label_done);
  return dos_ok;
}

DosError DosFiles::free_space(std::uint8_t number, std::optional<FreeSpace>& told) {
  Drive* d = drive_number(number);
  if (!d) {
    // A missing drive is an empty answer rather than an error, so the caller must look at `told`
    // as well as at the result.
    told.reset();
    return dos_ok;
  }
  if (const DosError e = need_disk(*d, /*writing=*/false)) return e;
  DiskSpace space;
  if (const DosError e = d->set->disk()->space(space)) return e;
  // Told in clusters of at most 64 sectors, no more than 65535 of them, so
  // that the product a 16-bit program makes of AX, BX and CX stays below
  // 2 GB; a bigger disk is told as 2 GB, as DOS did.
  while (space.sectors_per_cluster > 64) {
    // Halving the cluster doubles the counts, so the size stays the same: 128 sectors and 10000
    // clusters become 64 and 20000.
    space.sectors_per_cluster /= 2;
    space.free_clusters *= 2;
    space.total_clusters *= 2;
  }
  while (space.total_clusters > 65535 && space.sectors_per_cluster < 64) {
    // The other way round for many small clusters: 8 sectors and 200000 clusters become 16 and
    // 100000, then 32 and 50000. An odd count loses half of a new cluster.
    space.sectors_per_cluster *= 2;
    space.free_clusters /= 2;
    space.total_clusters /= 2;
  }
  // The most that can be told with 512-byte sectors is 64 * 512 * 65535 = 2147450880 bytes, just
  // under 2 GB.
  told = FreeSpace{static_cast<std::uint16_t>(space.sectors_per_cluster),
                   static_cast<std::uint16_t>(std::min<std::int64_t>(space.free_clusters, 65535)),
                   static_cast<std::uint16_t>(space.bytes_per_sector),
                   static_cast<std::uint16_t>(std::min<std::int64_t>(space.total_clusters, 65535))};
  return dos_ok;
}

// Turns a word of a command line into a host path when it names something on a drive here, and
// gives back the word as it was in all other cases, including failures. Files it has to copy out
// are recorded in `staging`, which must go to unstage afterwards.
std::string DosFiles::host_argument(const std::string& word, Staging& staging) {
  // A path may be joined to a one-letter switch: in /oC:\OUT.TXT the path starts at 2, and /o is
  // put back in front of the host path. A plain C:\OUT.TXT starts at 0.
  const std::size_t at =
      word.size() >= 4 && word[0] == '/' && std::isalpha(static_cast<unsigned char>(word[1])) && word[3] == ':' ? 2 : 0;
  const std::string_view path = std::string_view(word).substr(at);
  if (path.size() < 2 || path[1] != ':') return word;
  const Drive* d = drive(path[0]);
  if (!d || d->set->empty()) return word;
  Resolved r;
  // A directory named with a separator at its end is still handed over.
  std::string dos_path(path);
  if (dos_path.size() > 3 && (dos_path.back() == '\\' || dos_path.back() == '/')) dos_path.pop_back();
  if (resolve(dos_path.c_str(), r, /*wildcard_last=*/false, /*ask=*/false) != dos_ok || r.device) return word;
  if (const std::optional<std::string> host = r.disk().host_path(r.parts)) return word.substr(0, at) + *host;
  // A file of a disk image: the command works on a copy in a host
  // directory of the run's own, which goes back onto the disk when it ends.
  if (!r.entry || (r.entry->attrib & attr_directory)) return word;
  std::unique_ptr<DiskFile> file;
  if (r.disk().open(r.parts, 0, file) != dos_ok) return word;
  std::string bytes(static_cast<std::size_t>(r.entry->size), '\0');
  std::size_t done = 0;
  if (file->read(bytes.data(), bytes.size(), done) != dos_ok && !bytes.empty()) return word;
  bytes.resize(done);
  if (staging.dir.empty()) {
    // One directory serves all files of a command and is made when the first of them needs it.
    std::string dir = std::filesystem::temp_directory_path().string() + "/kit-exec-XXXXXX";
    if (!::mkdtemp(dir.data())) return word;
    staging.dir = dir;
  }
  // The number in front keeps two files of one name but different directories apart, such as
  // 0-A.TXT and 1-A.TXT.
  const std::string host = staging.dir + "/" + std::to_string(staging.files.size()) + "-" + r.name;
  std::FILE* out = std::fopen(host.c_str(), "wb");
  if (!out) return word;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Closing is checked too, since buffered bytes may fail to reach the disk only then.
  if (std::fclose(out) != 0 || !written) return word;
  // The bytes are kept so that unstage can tell whether the command changed its copy.
  staging.files.push_back({r.drive->letter, r.parts, host, bytes});
  return word.substr(0, at) + host;
}

// Runs after the command has ended: reads each copy back, deletes it, and writes the changed ones
// to their disk.
void DosFiles::unstage(Staging& staging) {
  for (const Staging::File& f : staging.files) {
    std::string bytes;
    if (std::FILE* in = std::fopen(f.host.c_str(), "rb")) {
      char buffer[65536];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
      std::fclose(in);
    }
    std::remove(f.host.c_str());
    Drive* d = drive(f.letter);
    // The order of the tests counts: need_disk comes last, so a file that was merely read raises
    // no write-protect question.
    if (bytes == f.before || !d || d->set->empty() || need_disk(*d, /*writing=*/true) != dos_ok) continue;
    std::unique_ptr<DiskFile> file;
    std::size_t done = 0;
    if (d->set->disk()->create(f.path, 0, file) == dos_ok) file->write(bytes.data(), bytes.size(), done);
  }
  // rmdir removes an empty directory alone, so the copies must be gone by now.
  if (!staging.dir.empty()) ::rmdir(staging.dir.c_str());
}

HostFd DosFiles::host_directory() {
  Drive* d = drive(current_);
  if (!d || d->set->empty()) return HostFd();
  // The current directory goes through resolve again as a path, which shows whether it is still on
  // the disk. An empty result tells the caller that there is no host directory to use.
  std::string path = std::string(1, current_) + ":";
  for (const std::string& part : d->cwd) path += "\\" + part;
  if (d->cwd.empty()) path += "\\";
  Resolved r;
  if (resolve(path.c_str(), r, false, /*ask=*/false) != dos_ok) return HostFd();
  if (!r.root() && !r.entry) return HostFd();
  return r.disk().host_directory(r.parts);
}

// Gives an empty function for a closed handle or NUL. The number is not checked, so it must lie
// within the table; execute passes 1 and 2.
std::function<void(std::string_view)> DosFiles::handle_sink(int handle) {
  const std::shared_ptr<OpenFile> file = handles_[static_cast<std::size_t>(handle)];
  if (!file || (file->device && *file->device == "NUL")) return nullptr;
  return [this, file](std::string_view text) {
    std::string bytes;
    if (file->device && *file->device == "CON") {  // the host's lines end in LF, the console's in CR LF
      for (const char ch : text) {
        if (ch == '\n') bytes += '\r';
        bytes += ch;
      }
    } else {
      bytes = text;
    }
    // Written through DOS, as the program's own writes to the handle are.
    const auto slot = std::find(handles_.begin(), handles_.end(), file);
    if (slot == handles_.end()) return;
    const auto h = static_cast<std::uint16_t>(slot - handles_.begin());
    const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF));
    std::uint16_t done = 0;
    serve([&] { return write(h, bytes.data(), count, done); });
  };
}

DosError DosFiles::execute(const char* path, const void* command_tail) {
  Resolved r;
  if (const DosError e = resolve(path, r)) return e;
  if (r.device || r.root() || !r.entry) return dos_file_not_found;
  if (r.entry->attrib & attr_directory) return dos_access_denied;
  DosProgram program;
  program.dos_path = dos_path_of(r.drive->letter, r.parts);
  if (command_tail) {
    const auto* bytes = static_cast<const unsigned char*>(command_tail);
    // The first byte is the length and the text follows. A length of 7 with a space, A.TXT and CR
    // gives the six characters before the CR; a tail without a CR is kept whole.
    const std::size_t count = std::min<std::size_t>(bytes[0], max_tail);
    program.tail.assign(reinterpret_cast<const char*>(bytes + 1), count);
    program.tail = program.tail.substr(0, program.tail.find('\r'));
  }
  // The callback below holds a reference to this, so it must live until the program has ended.
  Staging staging;
  program.host_argument = [this, &staging](const std::string& word) { return host_argument(word, staging); };
  const DiskPath program_dir = r.parent();
  // Held here so that the disk object outlives a change of disks while the program runs; the
  // directory callback falls back on it when the current directory has no host directory.
  const std::shared_ptr<Disk> disk = r.drive->set->disk();
  program.directory = [this, disk, program_dir] {
    HostFd directory = host_directory();
    return directory ? std::move(directory) : disk->host_directory(program_dir);
  };
  // The child's output goes where the program's handles 1 and 2 go now.
  program.output = handle_sink(1);
  program.error = handle_sink(2);
  const DosError e = programs_.execute(program);
  // Done whatever the result was, so that the temporary copies do not stay behind.
  unstage(staging);
  return e;
}

DosError DosFiles::mark_half_made(const char* path, bool half_made) {
  const CallScope scope(*this);
  Resolved r;
  // The mark goes also when the disk is no longer in the drive: its path is all it needs.
  const DosError resolved =
      resolve(path, r, /*wildcard_last=*/false, /*ask=*/false, half_made ? Lookup::kind : Lookup::none);
  // resolve sets the drive early, so without one the path was missing, too long or on an unknown
  // drive, and no key can be made. With the disk gone the parts are still complete, because they
  // are parsed before the disk is asked for.
  if (!r.drive) return resolved;
  const std::string key = dos_path_of(r.drive->letter, r.parts);
  if (!half_made) {
    half_made_files::drop(key);
    return dos_ok;
  }
  if (resolved != dos_ok) return resolved;
  if (r.device || r.root()) return dos_access_denied;
  if (r.entry && (r.entry->attrib & attr_directory)) return dos_access_denied;
  // Only a disk that is a host directory has a host file to remove; a file
  // not made yet has the name DOS gives what it creates.
  const std::optional<std::string> host = r.disk().host_path(r.parts);
  if (!host) return dos_ok;
  HostFd directory = r.disk().host_directory(r.parent());
  if (!directory) return dos_path_not_found;
  // The directory is handed over open, with the bare name after the last slash, so /work/X.TXT is
  // passed as X.TXT. The DOS path is the key by which the mark is dropped later.
  return half_made_files::add(std::move(directory), host->substr(host->rfind('/') + 1), key) ? dos_ok
                                                                                             : dos_too_many_open_files;
}

}  // namespace kitpc
