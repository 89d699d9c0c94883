#include "dos/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/errors.h"
#include "base/parse.h"
#include "base/printable.h"
#include "dos/dos_names.h"
#include "dos/half_made_files.h"

namespace kitpc {

namespace {

constexpr std::size_t max_path = 127;
constexpr std::int64_t floppy_kb = 1440;
constexpr int max_tree_depth = 64;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string join(const std::string& dir, const std::string& name) { return dir == "." ? name : dir + "/" + name; }

DosError from_errno(int error, DosError missing) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return missing;
    case EMFILE:
    case ENFILE: return dos_too_many_open_files;
    default: return dos_access_denied;
  }
}

// `size` rounded up to whole clusters of `cluster` bytes.
std::int64_t whole_clusters(std::int64_t size, std::int64_t cluster) { return (size + cluster - 1) / cluster * cluster; }

// The bytes of the regular files beneath `dir`, each rounded up to whole
// clusters; symbolic links are not followed.
std::int64_t tree_bytes(int dir, std::int64_t cluster, int depth) {
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* stream = ::fdopendir(fd);
  if (!stream) {
    ::close(fd);
    return 0;
  }
  std::int64_t total = 0;
  while (const dirent* e = ::readdir(stream)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st{};
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      total += whole_clusters(st.st_size, cluster);
    } else if (S_ISDIR(st.st_mode) && depth < max_tree_depth) {
      HostFd sub(::openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub) total += tree_bytes(sub.get(), cluster, depth + 1);
    }
  }
  ::closedir(stream);
  return total;
}

// Writes as much of [data, data + count) as the host's disk takes; how much
// that was.
std::size_t write_what_fits(int fd, const char* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, data + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the host's disk is full: what fitted is written
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void put32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
std::uint32_t get32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

void dos_date_time(std::time_t mtime, std::uint16_t& date, std::uint16_t& time) {
  std::tm t{};
  localtime_r(&mtime, &t);
  if (t.tm_year < 80) t = std::tm{.tm_sec = 0, .tm_min = 0, .tm_hour = 0, .tm_mday = 1, .tm_mon = 0, .tm_year = 80};
  if (t.tm_year > 80 + 127) t = std::tm{.tm_sec = 58, .tm_min = 59, .tm_hour = 23, .tm_mday = 31, .tm_mon = 11, .tm_year = 80 + 127};
  date = static_cast<std::uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  time = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

std::time_t host_time(std::uint16_t date, std::uint16_t time) {
  std::tm t{};
  t.tm_year = 80 + (date >> 9);
  t.tm_mon = ((date >> 5) & 0x0F) - 1;
  t.tm_mday = date & 0x1F;
  t.tm_hour = time >> 11;
  t.tm_min = (time >> 5) & 0x3F;
  t.tm_sec = (time & 0x1F) * 2;
  t.tm_isdst = -1;
  // mktime reads the zone's rules again on every call. Where the clock's
  // offset stays the same for a day either side, the local time has that
  // one answer, found with the rules already read; near a change of the
  // offset mktime decides.
  std::tm as_utc = t;
  const std::time_t fields = timegm(&as_utc);
  const auto offset_at = [](std::time_t when) -> std::optional<long> {
    std::tm local{};
    return localtime_r(&when, &local) ? std::optional<long>(local.tm_gmtoff) : std::nullopt;
  };
  constexpr std::time_t day_and_more = 26 * 3600;  // beyond any zone's offset
  if (const std::optional<long> offset = offset_at(fields)) {
    const std::time_t guess = fields - *offset;
    const std::optional<long> now = offset_at(guess);
    if (now && now == offset_at(guess - day_and_more) && now == offset_at(guess + day_and_more)) return fields - *now;
  }
  return std::mktime(&t);
}

DosFiles::DosFiles(DosSetup setup) {
  // Without drives C: is the current directory; one that cannot be read
  // leaves C: without a disk rather than stopping programs that use no DOS.
  const bool default_drive = setup.drives.empty();
  if (default_drive) setup.drives.push_back({'C', {"."}, false, std::nullopt});
  for (DosDriveSetup& s : setup.drives) {
    if (upper(s.letter) < 'A' || upper(s.letter) > 'Z')
      throw UsageError("--drive: no drive letter " + printable(std::string(1, s.letter)));
    Drive& d = drives_[static_cast<std::size_t>(upper(s.letter) - 'A')];
    d.letter = upper(s.letter);
    d.disks = std::move(s.disks);
    d.readonly = s.readonly;
    const std::optional<std::int64_t> kb =
        s.capacity_kb ? s.capacity_kb : (d.letter <= 'B' ? std::optional<std::int64_t>(floppy_kb) : std::nullopt);
    if (kb) {
      d.capacity_bytes = *kb * 1024;
      while (*d.capacity_bytes / d.cluster_bytes > 65535) d.cluster_bytes *= 2;
    }
    if (!d.disks.empty() && !insert(d.letter, 0) && !default_drive)
      throw UsageError("--drive: cannot open " + printable(d.disks.front()) + ": " + std::strerror(errno));
  }
  for (std::size_t i = 0; i < 5; ++i) {  // the standard handles
    auto device = std::make_shared<OpenFile>();
    device->device = i < 3 ? "CON" : i == 3 ? "AUX" : "PRN";
    handles_[i] = std::move(device);
  }
  dta_ = default_dta_.data();
  watch_ = HostFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));  // none: every listing is read again each time
  programs_ = std::move(setup.programs);
  for (const std::string& bad : setup.bad_files) {
    std::string path = bad;
    for (char& c : path) c = c == '/' ? '\\' : upper(c);
    if (path.size() < 4 || path[1] != ':' || path[2] != '\\')
      throw UsageError("--bad: expected L:\\PATH, not " + printable(bad));
    if (!drive(path[0])) throw UsageError("--bad: no drive " + path.substr(0, 2));
    unread_bad_.insert(path);
  }
  char cd = 'C';
  if (setup.current_drive)
    cd = upper(*setup.current_drive);
  else if (!drive('C'))
    cd = upper(setup.drives.front().letter);
  if (!drive(cd)) throw UsageError(std::string("--cd: no drive ") + cd + ":");
  current_ = cd;
  if (!setup.current_dir.empty()) {
    const std::string path = std::string(1, cd) + ":\\" + setup.current_dir;
    DosCall c;
    c.ax = 0x3B00;
    c.ds_dx = const_cast<char*>(path.c_str());
    call(c);
    if (c.carry) throw UsageError("--cd: no directory " + printable(path));
  }
  listings_.clear();  // read again once the run's log is there to say what DOS does not see
}

DosFiles::~DosFiles() = default;

bool DosFiles::insert(char letter, int index) {
  Drive* d = drive(letter);
  if (!d || index < -1 || index >= static_cast<int>(d->disks.size())) return false;
  HostFd root;
  if (index >= 0) {
    root = HostFd(::open(d->disks[static_cast<std::size_t>(index)].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) return false;
  }
  d->root = std::move(root);
  d->root_path.clear();
  if (d->root) {
    // The kernel's own name for the open directory, wherever the run started.
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(d->root.get());
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    d->root_path = n > 0 ? std::string(target, static_cast<std::size_t>(n))
                         : std::filesystem::absolute(d->disks[static_cast<std::size_t>(index)]).string();
  }
  d->inserted = index;
  if (index >= 0) d->last_inserted = index;
  d->used_bytes.reset();
  d->cwd.clear();
  listings_.clear();
  return true;
}

std::optional<int> DosFiles::change_disk(char letter, std::string_view which) {
  Drive* d = drive(letter);
  if (!d) return std::nullopt;
  int index = -1;
  if (which.empty()) {
    if (d->disks.empty()) return std::nullopt;
    index = (d->last_inserted + 1) % static_cast<int>(d->disks.size());
  } else if (which != "-") {
    const std::optional<int> number = parse_integer(which);
    if (!number || *number < 1) return std::nullopt;
    index = *number - 1;
  }
  if (!insert(letter, index)) return std::nullopt;
  return index + 1;
}

std::optional<DosFiles::DiskStatus> DosFiles::disk_status(char letter) const {
  letter = upper(letter);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const Drive* d = &drives_[static_cast<std::size_t>(letter - 'A')];
  if (!d->letter) return std::nullopt;
  DiskStatus status{d->inserted + 1, static_cast<int>(d->disks.size()), "", d->readonly};
  if (d->inserted >= 0) status.name = std::filesystem::path(d->disks[static_cast<std::size_t>(d->inserted)]).filename().string();
  if (status.name.empty() || status.name == ".") status.name = std::filesystem::path(d->root_path).filename().string();
  return status;
}

DosFiles::Drive* DosFiles::drive(char letter) {
  letter = upper(letter);
  if (letter < 'A' || letter > 'Z') return nullptr;
  Drive& d = drives_[static_cast<std::size_t>(letter - 'A')];
  return d.letter ? &d : nullptr;
}

DosFiles::Drive* DosFiles::drive_number(int number) {
  return number == 0 ? drive(current_) : number <= 26 ? drive(static_cast<char>('A' + number - 1)) : nullptr;
}

DosError DosFiles::need_disk(Drive& d, bool writing) {
  if (using_drive) using_drive(d.letter);
  for (;;) {
    const bool empty = d.inserted < 0;
    if (!empty && !(writing && d.readonly)) {
      if (activity) activity(d.letter);
      return dos_ok;
    }
    const CriticalError error{d.letter, empty ? 2 : 0, writing};
    if (critical && critical(error) == CriticalAnswer::retry) continue;
    return empty ? dos_drive_not_ready : dos_write_protected;
  }
}

std::optional<DosFiles::Entry> DosFiles::entry_of(Drive& d, int dir, const std::string& host_dir,
                                                  const std::string& host_name, const std::string& dos_name) {
  struct stat st{};
  const std::string path = join(host_dir, host_name);
  // Only the kind, size, date and permissions are looked at here; what
  // opens the entry opens it beneath the drive's directory.
  if (::fstatat(dir >= 0 ? dir : d.root.get(), dir >= 0 ? host_name.c_str() : path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  if (S_ISLNK(st.st_mode)) {  // seen only when it stays inside the disk
    const HostFd target = open_beneath(d.root.get(), path, O_PATH);
    if (!target || ::fstat(target.get(), &st) != 0) return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;  // no host devices, pipes or sockets
  Entry entry{dos_name, host_name, 0, 0, st.st_mtime};
  if (S_ISDIR(st.st_mode)) {
    entry.attrib = attr_directory;
  } else {
    entry.attrib = static_cast<std::uint8_t>(attr_archive | ((st.st_mode & 0222) ? 0 : attr_readonly));
    entry.size = st.st_size;
  }
  return entry;
}

void DosFiles::take_changes() {
  if (!watch_) return;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = ::read(watch_.get(), events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {  // changes were lost: nothing kept is trusted
        for (auto& [key, listing] : listings_) listing.kept = false;
        continue;
      }
      const auto watched = watched_.find(e->wd);
      if (watched == watched_.end()) continue;
      // DOS's own change is no news to the listing it is made through; any
      // other listing of the same directory is read again.
      const auto own = std::find_if(own_changes_.begin(), own_changes_.end(), [&](const OwnChange& c) {
        return (e->mask & c.event) && e->len && c.host_name == e->name && watched->second.count({c.letter, c.host_dir});
      });
      std::optional<std::pair<char, std::string>> told;
      if (own != own_changes_.end()) {
        told = std::make_pair(own->letter, own->host_dir);
        own_changes_.erase(own);
      }
      for (const auto& key : watched->second)
        if (const auto listing = listings_.find(key); listing != listings_.end() && key != told) listing->second.kept = false;
      if (e->mask & IN_IGNORED) watched_.erase(watched);
    }
    // Room for another event left over: the kernel had no more to tell.
    if (static_cast<std::size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof events) break;
  }
}

const DosFiles::Entries& DosFiles::list(Drive& d, const std::string& host_dir, const std::string& dos_dir) {
  if (!changes_taken_) {
    take_changes();
    changes_taken_ = in_call_;
  }
  const auto key = std::make_pair(d.letter, host_dir);
  Listing& listing = listings_[key];
  // A listing is kept while the kernel says nothing changed in its
  // directory; it is read again, beneath the drive's directory, otherwise.
  if (listing.kept) return listing.entries;
  listing = Listing{};
  const HostFd dir = open_beneath(d.root.get(), host_dir, O_RDONLY | O_DIRECTORY);
  if (!dir) return listing.entries;
  // Watched before it is read: a change while it is read is heard of.
  if (watch_) {
    const std::string self = "/proc/self/fd/" + std::to_string(dir.get());
    const int wd = ::inotify_add_watch(watch_.get(), self.c_str(),
                                       IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                           IN_MOVE_SELF | IN_ONLYDIR);
    if (wd >= 0) {
      watched_[wd].insert(key);
      take_changes();
      listing.kept = true;
    }
  }
  std::vector<Entry> entries;
  DIR* stream = ::fdopendir(::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0));
  // The names and kinds alone: an entry's size, date and permissions are
  // looked at when it is used (entry_of).
  while (const dirent* e = stream ? ::readdir(stream) : nullptr) {
    const std::optional<std::string> name = dos_name(e->d_name);
    if (!name) continue;
    if (e->d_type == DT_DIR || e->d_type == DT_REG)
      entries.push_back({*name, e->d_name, e->d_type == DT_DIR ? attr_directory : attr_archive, 0, 0});
    else if (std::optional<Entry> entry = entry_of(d, dir.get(), host_dir, e->d_name, *name))
      entries.push_back(std::move(*entry));
  }
  if (stream) ::closedir(stream);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.dos_name != b.dos_name ? a.dos_name < b.dos_name : a.host_name < b.host_name;
  });
  // Of host names that differ only in case DOS sees the byte-wise smallest.
  for (Entry& entry : entries) {
    if (!listing.entries.empty() && listing.entries.back()->dos_name == entry.dos_name) {
      listing.twins.insert(entry.dos_name);
      const std::string line = "hidden " + dos_dir + "\\" + entry.dos_name + " " + entry.host_name;
      if (note && !hidden_noted_[{d.letter, line}]) {
        note(line);
        hidden_noted_[{d.letter, line}] = true;
      }
      continue;
    }
    listing.entries.push_back(std::make_unique<const Entry>(std::move(entry)));
  }
  return listing.entries;
}

void DosFiles::forget(char letter, const std::string& host_dir) { listings_.erase(std::make_pair(letter, host_dir)); }

void DosFiles::forget_tree(char letter, const std::string& host_dir) {
  forget(letter, host_dir);
  const std::string beneath = host_dir + "/";
  auto at = listings_.lower_bound({letter, beneath});
  while (at != listings_.end() && at->first.first == letter && at->first.second.starts_with(beneath))
    at = listings_.erase(at);
}

namespace {

// Where the DOS name `name` is or would go in sorted entries.
template <class Entries>
auto place_of(Entries& entries, const std::string& name) {
  return std::lower_bound(entries.begin(), entries.end(), name,
                          [](const auto& e, const std::string& n) { return e->dos_name < n; });
}

}  // namespace

DosFiles::Entries::const_iterator DosFiles::find_entry(const Entries& entries, const std::string& name) {
  const auto at = place_of(entries, name);
  return at != entries.end() && (*at)->dos_name == name ? at : entries.end();
}

void DosFiles::own_changes(const std::vector<OwnChange>& changes) {
  own_changes_.clear();
  for (const OwnChange& c : changes)
    if (const auto found = listings_.find({c.letter, c.host_dir}); found != listings_.end() && found->second.kept)
      own_changes_.push_back(c);
  // The kernel has queued the changes by now, behind whatever the host did before.
  take_changes();
  std::set<std::pair<char, std::string>> unheard;
  for (const OwnChange& c : own_changes_) unheard.insert({c.letter, c.host_dir});
  own_changes_.clear();
  for (const OwnChange& c : changes) {
    const auto found = listings_.find({c.letter, c.host_dir});
    if (found == listings_.end()) continue;
    Listing& listing = found->second;
    const std::optional<std::string> name = dos_name(c.host_name);
    if (!listing.kept || unheard.count(found->first) || !name) {
      listings_.erase(found);
      continue;
    }
    const auto at = place_of(listing.entries, *name);
    const bool listed = at != listing.entries.end() && (*at)->dos_name == *name;
    if (c.event & (IN_CREATE | IN_MOVED_TO)) {
      if (listed) listings_.erase(found);
      else listing.entries.insert(at, std::make_unique<const Entry>(Entry{*name, c.host_name, c.attrib, 0, 0}));
    } else if (!listed || (*at)->host_name != c.host_name || listing.twins.count(*name)) {
      listings_.erase(found);  // a twin comes to light, or the listing was not right
    } else {
      listing.entries.erase(at);
    }
  }
}

DosError DosFiles::resolve(const char* path, Resolved& out, bool wildcard_last, bool ask) {
  if (!path) return dos_invalid_memory_address;
  std::string_view p(path, ::strnlen(path, max_path + 1));
  if (p.size() > max_path) return dos_path_not_found;
  char letter = current_;
  if (p.size() >= 2 && p[1] == ':') {
    letter = upper(p[0]);
    p.remove_prefix(2);
  }
  Drive* d = drive(letter);
  if (!d) return dos_invalid_drive;
  out.drive = d;
  const bool absolute = !p.empty() && (p.front() == '\\' || p.front() == '/');
  if (!absolute) out.parts = d->cwd;
  std::vector<std::string_view> given;
  while (!p.empty()) {
    const std::size_t sep = p.find_first_of("\\/");
    if (sep != 0) given.push_back(p.substr(0, sep));
    if (sep == std::string_view::npos) break;
    p.remove_prefix(sep + 1);
  }
  for (std::size_t i = 0; i < given.size(); ++i) {
    const bool last = i + 1 == given.size();
    const std::string_view part = given[i];
    if (part == ".") continue;
    if (part == "..") {
      if (!out.parts.empty()) out.parts.pop_back();  // at the root it stays there
      continue;
    }
    const std::optional<std::string> name =
        last && wildcard_last ? (search_pattern(part) ? std::optional<std::string>(std::string(part)) : std::nullopt)
                              : dos_name(part);
    if (!name) return last ? dos_file_not_found : dos_path_not_found;
    std::string upper_name = *name;
    for (char& c : upper_name) c = upper(c);
    out.parts.push_back(upper_name);
  }
  if (!ask && d->inserted < 0) return dos_drive_not_ready;
  if (const DosError e = ask ? need_disk(*d, /*writing=*/false) : dos_ok) return e;
  out.dos_dir = std::string(1, d->letter) + ":";
  out.host_dir = ".";
  for (std::size_t i = 0; i + 1 < out.parts.size(); ++i) {
    const Entries& entries = list(*d, out.host_dir, out.dos_dir);
    const auto found = find_entry(entries, out.parts[i]);
    if (found == entries.end() || !((*found)->attrib & attr_directory)) return dos_path_not_found;
    out.host_dir = join(out.host_dir, (*found)->host_name);
    out.dos_dir += "\\" + (*found)->dos_name;
  }
  if (out.root()) return dos_ok;
  out.name = out.parts.back();
  if (wildcard_last) return dos_ok;
  if (const std::optional<std::string> device = dos_device(out.name)) {
    out.device = device;
    return dos_ok;
  }
  const Entries& entries = list(*d, out.host_dir, out.dos_dir);
  const auto found = find_entry(entries, out.name);
  // The entry as it is now: a write does not change its directory.
  if (found != entries.end()) out.entry = entry_of(*d, -1, out.host_dir, (*found)->host_name, (*found)->dos_name);
  return dos_ok;
}

std::string DosFiles::host_path(const Resolved& r) const {
  return join(r.host_dir, r.entry ? r.entry->host_name : r.name);
}

std::int64_t DosFiles::rounded(const Drive& d, std::int64_t size) const {
  return whole_clusters(size, d.cluster_bytes);
}

std::int64_t DosFiles::used_bytes(Drive& d) {
  if (!d.used_bytes) d.used_bytes = tree_bytes(d.root.get(), d.cluster_bytes, 0);
  return *d.used_bytes;
}

void DosFiles::changed(Drive& d, std::int64_t before, std::int64_t after) {
  if (d.used_bytes) *d.used_bytes += rounded(d, after) - rounded(d, before);
}

std::string DosFiles::label(Drive& d) {
  const HostFd fd = open_beneath(d.root.get(), ".volume", O_RDONLY | O_NONBLOCK);
  struct stat st{};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  char text[64];
  const ssize_t n = ::read(fd.get(), text, sizeof text);
  std::string out;
  for (ssize_t i = 0; i < n && text[i] != '\n' && text[i] != '\r' && out.size() < 11; ++i)
    if (text[i] >= 0x20 && text[i] < 0x7F && text[i] != '.') out += upper(text[i]);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int DosFiles::free_handle() const {
  for (std::size_t i = 0; i < handles_.size(); ++i)
    if (!handles_[i]) return static_cast<int>(i);
  return -1;
}

DosFiles::OpenFile* DosFiles::handle(std::uint16_t h) { return h < handles_.size() ? handles_[h].get() : nullptr; }

bool DosFiles::serves(std::uint8_t ah) {
  switch (ah) {
    case 0x0E: case 0x19: case 0x1A: case 0x2F: case 0x36: case 0x39: case 0x3A: case 0x3B: case 0x3C:
    case 0x3D: case 0x3E: case 0x3F: case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x45:
    case 0x46: case 0x47: case 0x4B: case 0x4D: case 0x4E: case 0x4F: case 0x56: case 0x57: return true;
    default: return false;
  }
}

void DosFiles::call(DosCall& c) {
  c.carry = false;
  // What the host changed is heard of once a call that looks at names: a
  // call sees the disk as it is now.
  in_call_ = true;
  changes_taken_ = false;
  struct Leaving {
    bool& in_call;
    ~Leaving() { in_call = false; }
  } leaving{in_call_};
  DosError e = dos_ok;
  switch (c.ah()) {
    case 0x0E: {  // select disk
      if (c.dl() < 26 && drive(static_cast<char>('A' + c.dl()))) current_ = static_cast<char>('A' + c.dl());
      int last = 5;
      for (const Drive& d : drives_)
        if (d.letter) last = std::max(last, d.letter - 'A' + 1);
      c.set_al(static_cast<std::uint8_t>(last));
      return;
    }
    case 0x19: c.set_al(static_cast<std::uint8_t>(current_ - 'A')); return;
    case 0x1A: dta_ = c.ds_dx; return;
    case 0x2F: c.es_bx = dta_; return;
    case 0x36: e = free_space(c); break;
    case 0x39: e = make_directory(c); break;
    case 0x3A: e = remove_directory(c); break;
    case 0x3B: e = change_directory(c); break;
    case 0x3C: e = create(c); break;
    case 0x3D: e = open(c); break;
    case 0x3E:
      if (!handle(c.bx)) e = dos_invalid_handle;
      else handles_[c.bx].reset();
      break;
    case 0x3F: e = read(c); break;
    case 0x40: e = write(c); break;
    case 0x41: e = remove(c); break;
    case 0x42: e = seek(c); break;
    case 0x43: e = attributes(c); break;
    case 0x44: e = device_info(c); break;
    case 0x45: {
      const int h = free_handle();
      if (!handle(c.bx)) e = dos_invalid_handle;
      else if (h < 0) e = dos_too_many_open_files;
      else {
        handles_[static_cast<std::size_t>(h)] = handles_[c.bx];
        c.ax = static_cast<std::uint16_t>(h);
      }
      break;
    }
    case 0x46:
      if (!handle(c.bx) || c.cx >= handles_.size()) e = dos_invalid_handle;
      else handles_[c.cx] = handles_[c.bx];
      break;
    case 0x47: e = current_directory(c); break;
    case 0x4B: e = execute(c); break;
    case 0x4D:  // the return code is there once, as DOS gives it
      c.ax = return_code_;
      return_code_ = 0;
      break;
    case 0x4E: e = dta_ ? find_first(c) : dos_invalid_memory_address; break;
    case 0x4F: e = dta_ ? find_next(c) : dos_invalid_memory_address; break;
    case 0x56: e = rename(c); break;
    case 0x57: e = file_time(c); break;
    default: e = dos_invalid_function; break;
  }
  if (e != dos_ok) {
    c.ax = e;
    c.carry = true;
  }
}

DosError DosFiles::create(DosCall& c) {
  Resolved r;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), r)) return e;
  const int h = free_handle();
  if (h < 0) return dos_too_many_open_files;
  auto file = std::make_shared<OpenFile>();
  file->letter = r.drive->letter;
  if (r.device) {
    file->device = r.device;
  } else {
    if (r.root() || (r.entry && (r.entry->attrib & (attr_directory | attr_readonly)))) return dos_access_denied;
    if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
    // A file DOS sees is emptied; any other name is made anew, so that a
    // host entry DOS does not see (a device node, a pipe) is never opened.
    const int mode = (c.cx & attr_readonly) ? 0444 : 0666;
    const int how = r.entry ? O_TRUNC : O_CREAT | O_EXCL;
    file->fd = open_beneath(r.drive->root.get(), host_path(r), O_RDWR | O_NONBLOCK | how, mode);
    if (!file->fd) {
      forget(r.drive->letter, r.host_dir);
      return errno == EEXIST ? dos_access_denied : from_errno(errno, dos_path_not_found);
    }
    if (!r.entry) own_changes({{r.drive->letter, r.host_dir, IN_CREATE, r.name, attr_archive}});
    struct stat st{};  // what O_EXCL made is a new file; what was emptied may have been replaced meanwhile
    if (r.entry && (::fstat(file->fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) return dos_access_denied;
    changed(*r.drive, r.entry ? r.entry->size : 0, 0);
  }
  handles_[static_cast<std::size_t>(h)] = std::move(file);
  c.ax = static_cast<std::uint16_t>(h);
  return dos_ok;
}

DosError DosFiles::open(DosCall& c) {
  const int access = c.al() & 7;
  if (access > 2) return dos_invalid_access_code;
  Resolved r;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), r)) return e;
  const int h = free_handle();
  if (h < 0) return dos_too_many_open_files;
  auto file = std::make_shared<OpenFile>();
  file->letter = r.drive->letter;
  file->access = access;
  if (r.device) {
    file->device = r.device;
  } else {
    if (!r.entry) return dos_file_not_found;
    if (r.entry->attrib & attr_directory) return dos_access_denied;
    if (access != 0 && (r.entry->attrib & attr_readonly)) return dos_access_denied;
    const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    file->fd = open_beneath(r.drive->root.get(), host_path(r), flags | O_NONBLOCK);
    if (!file->fd) return from_errno(errno, dos_file_not_found);
    file->dos_path = r.dos_dir + "\\" + r.entry->dos_name;
    struct stat st{};
    if (::fstat(file->fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return dos_access_denied;
  }
  handles_[static_cast<std::size_t>(h)] = std::move(file);
  c.ax = static_cast<std::uint16_t>(h);
  return dos_ok;
}

DosError DosFiles::read(DosCall& c) {
  OpenFile* f = handle(c.bx);
  if (!f) return dos_invalid_handle;
  if (f->access == 1) return dos_access_denied;
  if (!c.ds_dx && c.cx) return dos_invalid_memory_address;
  auto* buffer = static_cast<char*>(c.ds_dx);
  std::size_t done = 0;
  if (f->device) {
    // The console gives a line as it is typed, ended by CR LF.
    while (*f->device == "CON" && console_read && done < c.cx) {
      const char ch = static_cast<char>(console_read());
      if (console_write) console_write(ch == '\r' ? std::string_view("\r\n") : std::string_view(&ch, 1));
      buffer[done++] = ch;
      if (ch == '\r') {
        if (done < c.cx) buffer[done++] = '\n';
        break;
      }
    }
  } else {
    if (activity) activity(f->letter);
    // The first read of a --bad file meets a sector that cannot be read.
    if (c.cx && unread_bad_.erase(f->dos_path)) {
      const CriticalError error{f->letter, 8, false};
      if (!critical || critical(error) != CriticalAnswer::retry) return dos_sector_not_found;
    }
    while (done < c.cx) {
      const ssize_t n = ::read(f->fd.get(), buffer + done, c.cx - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return dos_access_denied;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  c.ax = static_cast<std::uint16_t>(done);
  return dos_ok;
}

DosError DosFiles::write(DosCall& c) {
  OpenFile* f = handle(c.bx);
  if (!f) return dos_invalid_handle;
  if (f->access == 0) return dos_access_denied;
  if (!c.ds_dx && c.cx) return dos_invalid_memory_address;
  const auto* buffer = static_cast<const char*>(c.ds_dx);
  if (f->device) {
    if (*f->device == "CON" && console_write && c.cx) console_write(std::string_view(buffer, c.cx));
    c.ax = c.cx;  // NUL and the ports without a peer swallow it
    return dos_ok;
  }
  Drive& d = *drive(f->letter);
  if (const DosError e = need_disk(d, /*writing=*/true)) return e;
  const int fd = f->fd.get();
  if (c.cx && !d.capacity_bytes) {  // no disk size to keep to: the host's disk alone can be full
    c.ax = static_cast<std::uint16_t>(write_what_fits(fd, buffer, c.cx));
    f->written = true;
    return dos_ok;
  }
  struct stat st{};
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0 || ::fstat(fd, &st) != 0) return dos_access_denied;
  if (c.cx == 0) {  // a write of nothing sets the file's end here
    if (::ftruncate(fd, position) != 0) return dos_access_denied;
    changed(d, st.st_size, position);
    f->written = true;
    c.ax = 0;
    return dos_ok;
  }
  std::int64_t count = c.cx;
  if (d.capacity_bytes && position + count > st.st_size) {
    const std::int64_t need = rounded(d, position + count) - rounded(d, st.st_size);
    std::int64_t room = *d.capacity_bytes - used_bytes(d);
    if (need > room) {  // count again: the host may have freed some
      d.used_bytes.reset();
      room = *d.capacity_bytes - used_bytes(d);
    }
    if (need > room) {
      const std::int64_t largest = rounded(d, st.st_size) + std::max<std::int64_t>(room, 0) / d.cluster_bytes * d.cluster_bytes;
      count = std::max<std::int64_t>(0, std::min(count, largest - position));
    }
  }
  const std::size_t done = write_what_fits(fd, buffer, static_cast<std::size_t>(count));
  struct stat after{};
  if (::fstat(fd, &after) == 0) changed(d, st.st_size, after.st_size);
  f->written = true;
  c.ax = static_cast<std::uint16_t>(done);
  return dos_ok;
}

DosError DosFiles::seek(DosCall& c) {
  OpenFile* f = handle(c.bx);
  if (!f) return dos_invalid_handle;
  if (c.al() > 2) return dos_invalid_function;
  std::int64_t position = 0;
  if (!f->device) {
    const auto offset = static_cast<std::int32_t>((static_cast<std::uint32_t>(c.cx) << 16) | c.dx);
    position = ::lseek(f->fd.get(), offset, c.al() == 0 ? SEEK_SET : c.al() == 1 ? SEEK_CUR : SEEK_END);
    if (position < 0) return dos_invalid_function;
  }
  c.ax = static_cast<std::uint16_t>(position & 0xFFFF);
  c.dx = static_cast<std::uint16_t>((position >> 16) & 0xFFFF);
  return dos_ok;
}

DosError DosFiles::remove(DosCall& c) {
  Resolved r;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), r)) return e;
  if (r.device) return dos_access_denied;
  if (!r.entry) return dos_file_not_found;
  if (r.entry->attrib & (attr_directory | attr_readonly)) return dos_access_denied;
  if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
  const HostFd parent = open_beneath(r.drive->root.get(), r.host_dir, O_PATH | O_DIRECTORY);
  if (!parent || ::unlinkat(parent.get(), r.entry->host_name.c_str(), 0) != 0) {
    const int error = errno;
    forget(r.drive->letter, r.host_dir);
    return from_errno(error, dos_file_not_found);
  }
  own_changes({{r.drive->letter, r.host_dir, IN_DELETE, r.entry->host_name}});
  changed(*r.drive, r.entry->size, 0);
  return dos_ok;
}

DosError DosFiles::rename(DosCall& c) {
  Resolved from, to;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), from)) return e;
  if (const DosError e = resolve(static_cast<const char*>(c.es_di), to)) return e;
  if (from.drive != to.drive) return dos_not_same_device;
  if (from.device || to.device || from.root() || to.root()) return dos_access_denied;
  if (!from.entry) return dos_file_not_found;
  // AL=FFh is the kit's replacing rename: a file of the new name, neither a
  // directory nor read-only, is replaced in the same step, so that a program
  // that writes a new file beside an old one never leaves neither behind.
  const bool replace = c.al() == rename_replacing;
  if (to.entry && !(replace && !(from.entry->attrib & attr_directory) &&
                    !(to.entry->attrib & (attr_directory | attr_readonly))))
    return dos_access_denied;
  if ((from.entry->attrib & attr_directory) && from.host_dir != to.host_dir) return dos_access_denied;
  if (const DosError e = need_disk(*from.drive, /*writing=*/true)) return e;
  const HostFd old_dir = open_beneath(from.drive->root.get(), from.host_dir, O_PATH | O_DIRECTORY);
  const HostFd other_dir =
      to.host_dir == from.host_dir ? HostFd() : open_beneath(to.drive->root.get(), to.host_dir, O_PATH | O_DIRECTORY);
  const HostFd& new_dir = to.host_dir == from.host_dir ? old_dir : other_dir;
  if (!old_dir || !new_dir) return dos_path_not_found;
  const std::string& new_name = to.entry ? to.entry->host_name : to.name;
  if (::renameat2(old_dir.get(), from.entry->host_name.c_str(), new_dir.get(), new_name.c_str(),
                  to.entry ? 0 : RENAME_NOREPLACE) != 0) {
    const int error = errno;
    forget(from.drive->letter, from.host_dir);
    forget(to.drive->letter, to.host_dir);
    return from_errno(error, dos_file_not_found);
  }
  if (from.entry->attrib & attr_directory) forget_tree(from.drive->letter, host_path(from));
  own_changes({{from.drive->letter, from.host_dir, IN_MOVED_FROM, from.entry->host_name},
               {to.drive->letter, to.host_dir, IN_MOVED_TO, new_name, from.entry->attrib}});
  return dos_ok;
}

DosError DosFiles::file_time(DosCall& c) {
  OpenFile* f = handle(c.bx);
  if (!f) return dos_invalid_handle;
  if (c.al() > 1) return dos_invalid_function;
  if (f->device) {
    if (c.al() == 0) dos_date_time(std::time(nullptr), c.dx, c.cx);
    return dos_ok;
  }
  if (c.al() == 0) {
    struct stat st{};
    if (::fstat(f->fd.get(), &st) != 0) return dos_access_denied;
    dos_date_time(st.st_mtime, c.dx, c.cx);
    return dos_ok;
  }
  if (const DosError e = need_disk(*drive(f->letter), /*writing=*/true)) return e;
  const timespec times[2] = {{0, UTIME_OMIT}, {host_time(c.dx, c.cx), 0}};
  return ::futimens(f->fd.get(), times) == 0 ? dos_ok : dos_access_denied;
}

DosError DosFiles::device_info(DosCall& c) {
  if (c.al() != 0) return dos_invalid_function;
  OpenFile* f = handle(c.bx);
  if (!f) return dos_invalid_handle;
  if (!f->device) {
    c.dx = static_cast<std::uint16_t>((f->letter - 'A') | (f->written ? 0 : 0x40));
  } else {
    // bit 7 a device; CON standard input (0), output (1) and fast (4); NUL bit 2
    const std::string& name = *f->device;
    c.dx = name == "CON" ? 0x80D3 : name == "NUL" ? 0x8084 : 0x80C0;
  }
  c.ax = c.dx;
  return dos_ok;
}

DosError DosFiles::attributes(DosCall& c) {
  if (c.al() > 1) return dos_invalid_function;
  Resolved r;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), r)) return e;
  if (r.device || r.root() || !r.entry) return dos_file_not_found;
  if (c.al() == 0) {
    c.cx = r.entry->attrib;
    return dos_ok;
  }
  if (c.cx & (attr_label | attr_directory)) return dos_access_denied;
  if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
  // Only read-only has a host form: the write permissions.
  const HostFd fd = open_beneath(r.drive->root.get(), host_path(r), O_RDONLY | O_NONBLOCK);
  struct stat st{};
  if (!fd || ::fstat(fd.get(), &st) != 0) return from_errno(errno, dos_file_not_found);
  const mode_t mode = (c.cx & attr_readonly) ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
  return ::fchmod(fd.get(), mode & 07777) == 0 ? dos_ok : dos_access_denied;
}

DosError DosFiles::make_directory(DosCall& c) {
  Resolved r;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), r)) return e;
  if (r.device || r.root() || r.entry) return dos_access_denied;
  if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
  const HostFd parent = open_beneath(r.drive->root.get(), r.host_dir, O_PATH | O_DIRECTORY);
  if (!parent || ::mkdirat(parent.get(), r.name.c_str(), 0777) != 0) {
    forget(r.drive->letter, r.host_dir);
    return from_errno(errno, dos_path_not_found);
  }
  own_changes({{r.drive->letter, r.host_dir, IN_CREATE, r.name, attr_directory}});
  return dos_ok;
}

DosError DosFiles::remove_directory(DosCall& c) {
  Resolved r;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), r)) return e;
  if (r.root() || r.device) return dos_access_denied;
  if (!r.entry || !(r.entry->attrib & attr_directory)) return dos_path_not_found;
  if (r.parts == r.drive->cwd) return dos_remove_current_directory;
  if (const DosError e = need_disk(*r.drive, /*writing=*/true)) return e;
  const HostFd parent = open_beneath(r.drive->root.get(), r.host_dir, O_PATH | O_DIRECTORY);
  forget_tree(r.drive->letter, host_path(r));
  if (!parent || ::unlinkat(parent.get(), r.entry->host_name.c_str(), AT_REMOVEDIR) != 0) {
    const int error = errno;
    forget(r.drive->letter, r.host_dir);
    return from_errno(error, dos_path_not_found);
  }
  own_changes({{r.drive->letter, r.host_dir, IN_DELETE, r.entry->host_name}});
  return dos_ok;
}

DosError DosFiles::change_directory(DosCall& c) {
  Resolved r;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), r)) return e;
  if (!r.root() && (!r.entry || !(r.entry->attrib & attr_directory))) return dos_path_not_found;
  r.drive->cwd = r.parts;
  return dos_ok;
}

DosError DosFiles::current_directory(DosCall& c) {
  const Drive* d = drive_number(c.dl());
  if (!d) return dos_invalid_drive;
  if (!c.ds_si) return dos_invalid_memory_address;
  std::string path;
  for (const std::string& part : d->cwd) path += (path.empty() ? "" : "\\") + part;
  std::memcpy(c.ds_si, path.c_str(), path.size() + 1);  // DOS's 64 bytes hold the longest
  return dos_ok;
}

namespace {
// One entry found by a directory search, in the program's transfer area;
// the search goes on after entry `next`.
void put_found(DosFoundEntry& found, std::uint8_t attrib, std::int64_t size, std::time_t mtime, const std::string& name,
               std::uint32_t next) {
  found.attrib = attrib;
  found.size = static_cast<std::uint32_t>(size);
  std::uint16_t date = 0, time = 0;  // the entry is packed: its fields take no references
  dos_date_time(mtime, date, time);
  found.date = date;
  found.time = time;
  std::snprintf(found.name, sizeof found.name, "%s", name.c_str());
  put32(found.reserved + 17, next);
}
}  // namespace

DosError DosFiles::find_first(DosCall& c) {
  Resolved r;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), r, /*wildcard_last=*/true)) return e;
  if (r.root()) return dos_file_not_found;
  const std::optional<std::string> pattern = search_pattern(r.name);
  if (!pattern) return dos_file_not_found;
  std::size_t id = 0;
  while (id < searches_.size() && !(searches_[id].letter == r.drive->letter && searches_[id].host_dir == r.host_dir))
    ++id;
  if (id == searches_.size()) searches_.push_back({r.drive->letter, r.host_dir, r.dos_dir});
  auto& found = *static_cast<DosFoundEntry*>(dta_);
  found.reserved[0] = static_cast<std::uint8_t>(r.drive->letter);
  found.reserved[1] = static_cast<std::uint8_t>(c.cx);
  std::memcpy(found.reserved + 2, pattern->data(), 11);
  put32(found.reserved + 13, static_cast<std::uint32_t>(id));
  put32(found.reserved + 17, 0);
  return fill_found(found);
}

DosError DosFiles::find_next(DosCall&) { return fill_found(*static_cast<DosFoundEntry*>(dta_)); }

DosError DosFiles::fill_found(DosFoundEntry& found) {
  const std::uint32_t id = get32(found.reserved + 13);
  if (id >= searches_.size() || searches_[id].letter != static_cast<char>(found.reserved[0])) return dos_no_more_files;
  const Search& search = searches_[id];
  Drive* d = drive(search.letter);
  if (!d) return dos_no_more_files;
  if (const DosError e = need_disk(*d, /*writing=*/false)) return e;
  const std::uint8_t wanted = found.reserved[1];
  const std::string pattern(reinterpret_cast<const char*>(found.reserved + 2), 11);
  std::uint32_t index = get32(found.reserved + 17);
  // The volume label is looked for alone, in the root.
  if (wanted & attr_label) {
    const std::string name = label(*d);
    if (index > 0 || search.host_dir != "." || name.empty()) return dos_no_more_files;
    const std::string shown = name.size() > 8 ? name.substr(0, 8) + "." + name.substr(8) : name;
    if (!pattern_matches(pattern, shown)) return dos_no_more_files;
    struct stat st{};
    const HostFd volume = open_beneath(d->root.get(), ".volume", O_PATH);
    const std::time_t mtime = volume && ::fstat(volume.get(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    put_found(found, attr_label, 0, mtime, shown, 1);
    return dos_ok;
  }
  std::vector<Entry> dots;
  const std::size_t dot_count = search.host_dir != "." ? 2 : 0;  // a subdirectory begins with . and ..
  if (index < dot_count) {
    const HostFd self = open_beneath(d->root.get(), search.host_dir, O_PATH | O_DIRECTORY);
    struct stat st{};
    if (self && ::fstat(self.get(), &st) == 0) {
      dots.push_back({".", ".", attr_directory, 0, st.st_mtime});
      dots.push_back({"..", "..", attr_directory, 0, st.st_mtime});
    }
  }
  const Entries& listed = list(*d, search.host_dir, search.dos_dir);
  for (; index < dot_count + listed.size(); ++index) {
    const bool dot = index < dot_count;
    if (dot && dots.empty()) continue;  // the directory is gone
    const Entry& named = dot ? dots[index] : *listed[index - dot_count];
    const auto excluded = [&](const Entry& e) { return (e.attrib & (attr_hidden | attr_system | attr_directory) & ~wanted) != 0; };
    if (!pattern_matches(pattern, named.dos_name) || excluded(named)) continue;
    std::optional<Entry> now = dot ? named : entry_of(*d, -1, search.host_dir, named.host_name, named.dos_name);
    if (!now || excluded(*now)) continue;  // gone, or changed, since the directory was read
    put_found(found, now->attrib, now->size, now->mtime, now->dos_name, index + 1);
    return dos_ok;
  }
  put32(found.reserved + 17, index);
  return dos_no_more_files;
}

DosError DosFiles::free_space(DosCall& c) {
  Drive* d = drive_number(c.dl());
  if (!d) {
    c.ax = 0xFFFF;
    return dos_ok;
  }
  if (const DosError e = need_disk(*d, /*writing=*/false)) return e;
  std::int64_t total = 0, free = 0, cluster = d->cluster_bytes;
  if (d->capacity_bytes) {
    total = *d->capacity_bytes;
    d->used_bytes.reset();
    free = std::max<std::int64_t>(0, total - used_bytes(*d));
  } else {
    struct statvfs vfs{};
    if (::fstatvfs(d->root.get(), &vfs) != 0) return dos_access_denied;
    total = static_cast<std::int64_t>(vfs.f_blocks) * static_cast<std::int64_t>(vfs.f_frsize);
    free = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
    while (total / cluster > 65535 && cluster < 512 * 32768) cluster *= 2;
  }
  c.ax = static_cast<std::uint16_t>(cluster / 512);
  c.bx = static_cast<std::uint16_t>(std::min<std::int64_t>(free / cluster, 65535));
  c.cx = 512;
  c.dx = static_cast<std::uint16_t>(std::min<std::int64_t>(total / cluster, 65535));
  return dos_ok;
}

DosError DosFiles::mark_half_made(const char* path, bool half_made) {
  Resolved r;
  if (const DosError e = resolve(path, r, /*wildcard_last=*/false, /*ask=*/false)) return e;
  if (r.device || r.root()) return dos_access_denied;
  const std::string key = r.dos_dir + "\\" + r.name;
  if (!half_made) {
    half_made_files::drop(key);
    return dos_ok;
  }
  // A file not made yet gets the name DOS gives what it creates.
  if (r.entry && (r.entry->attrib & attr_directory)) return dos_access_denied;
  HostFd directory = open_beneath(r.drive->root.get(), r.host_dir, O_PATH | O_DIRECTORY);
  if (!directory) return dos_path_not_found;
  return half_made_files::add(std::move(directory), r.entry ? r.entry->host_name : r.name, key)
             ? dos_ok
             : dos_too_many_open_files;
}

}  // namespace kitpc
