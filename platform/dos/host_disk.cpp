#include "dos/host_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "dos/dos_names.h"
#include "dos/dos_time.h"
#include "dos/kernel_calls.h"

namespace kitpc {

namespace {

constexpr int max_tree_depth = 64;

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
std::int64_t whole_clusters(std::int64_t size, std::int64_t cluster) {
  return (size + cluster - 1) / cluster * cluster;
}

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
    struct stat st {};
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

// Where the DOS name `name` is or would go in sorted entries.
template <class Entries>
auto place_of(Entries& entries, const std::string& name) {
  return std::lower_bound(entries.begin(), entries.end(), name,
                          [](const auto& e, const std::string& n) { return e->dos_name < n; });
}

// An open host file of the disk.
class HostFile : public DiskFile {
 public:
  HostFile(std::shared_ptr<HostDirectoryDisk> disk, HostFd fd) : disk_(std::move(disk)), fd_(std::move(fd)) {}

  DosError read(char* to, std::size_t count, std::size_t& done) override {
    done = 0;
    DosError e = dos_ok;
    while (done < count) {
      const ssize_t n = ::read(fd_.get(), to + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) e = dos_access_denied;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    position_ += static_cast<std::int64_t>(done);
    return e;
  }

  DosError write(const char* from, std::size_t count, std::size_t& done) override {
    const int fd = fd_.get();
    if (count && !disk_->sized()) {  // no disk size to keep to: the host's disk alone can be full
      done = write_what_fits(fd, from, count);
      position_ += static_cast<std::int64_t>(done);
      return dos_ok;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return dos_access_denied;
    if (count == 0) {  // a write of nothing sets the file's end here
      if (::ftruncate(fd, position_) != 0) return dos_access_denied;
      disk_->changed(st.st_size, position_);
      done = 0;
      return dos_ok;
    }
    std::int64_t fits = static_cast<std::int64_t>(count);
    if (position_ + fits > st.st_size)
      fits = std::max<std::int64_t>(0, std::min(fits, disk_->largest_size(st.st_size, position_ + fits) - position_));
    done = write_what_fits(fd, from, static_cast<std::size_t>(fits));
    position_ += static_cast<std::int64_t>(done);
    struct stat after {};
    if (::fstat(fd, &after) == 0) disk_->changed(st.st_size, after.st_size);
    return dos_ok;
  }

  // Where the position is already needs no call of the host.
  DosError seek(std::int32_t offset, int origin, std::int64_t& position) override {
    if ((origin == 1 && offset == 0) || (origin == 0 && offset == position_)) {
      position = position_;
      return dos_ok;
    }
    position = ::lseek(fd_.get(), offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    if (position < 0) return dos_invalid_function;
    position_ = position;
    return dos_ok;
  }

  DosError date_time(std::uint16_t& date, std::uint16_t& time) override {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return dos_access_denied;
    dos_date_time(st.st_mtime, date, time);
    return dos_ok;
  }

  DosError set_date_time(std::uint16_t date, std::uint16_t time) override {
    const timespec times[2] = {{0, UTIME_OMIT}, {host_time(date, time), 0}};
    return ::futimens(fd_.get(), times) == 0 ? dos_ok : dos_access_denied;
  }

  DosError commit() override { return ::fsync(fd_.get()) == 0 ? dos_ok : from_errno(errno, dos_access_denied); }

 private:
  std::shared_ptr<HostDirectoryDisk> disk_;  // its free space
  HostFd fd_;
  // The position in the file, which only this file's own calls move: the
  // descriptor is its own, opened at the start.
  std::int64_t position_ = 0;
};

// The coarse clock that host file systems stamp changes with.
timespec coarse_now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

bool operator<(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}
bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

HostDirectoryDisk::HostDirectoryDisk(HostFd root, std::string root_path, std::optional<std::int64_t> capacity_bytes)
    : root_(std::move(root)), root_path_(std::move(root_path)), capacity_bytes_(capacity_bytes) {
  if (capacity_bytes_)
    while (*capacity_bytes_ / cluster_bytes_ > 65535) cluster_bytes_ *= 2;
}

std::string HostDirectoryDisk::Place::host_path() const { return join(host_dir, host_name()); }

DiskEntry HostDirectoryDisk::shown(const Entry& e) {
  DiskEntry out{e.dos_name, e.attrib, e.size, 0, 0};
  dos_date_time(e.mtime, out.date, out.time);
  return out;
}

void HostDirectoryDisk::call_begins() {
  in_call_ = true;
  ++call_;
  keep_listings_few();
}

void HostDirectoryDisk::call_ends() {
  in_call_ = false;
  ++call_;
}

std::optional<HostDirectoryDisk::Entry> HostDirectoryDisk::entry_of(int dir, const std::string& host_dir,
                                                                    const std::string& host_name,
                                                                    const std::string& dos_name, const Entry* listed) {
  struct stat st {};
  const std::string path = join(host_dir, host_name);
  // Only the kind, size, date and permissions are looked at here; what
  // opens the entry opens it beneath the drive's directory.
  if (::fstatat(dir >= 0 ? dir : root_.get(), dir >= 0 ? host_name.c_str() : path.c_str(), &st, AT_SYMLINK_NOFOLLOW) !=
      0)
    return std::nullopt;
  const bool link = S_ISLNK(st.st_mode);
  if (link) {  // seen only when it stays inside the disk
    const HostFd target = open_beneath(root_.get(), path, O_PATH);
    if (!target || ::fstat(target.get(), &st) != 0) return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;  // no host devices, pipes or sockets
  Entry entry{dos_name, host_name, 0, 0, st.st_mtime, link};
  std::optional<std::uint8_t> kept;
  if (listed && !link && listed->kept.known && listed->kept.inode == st.st_ino && listed->kept.changed == st.st_ctim) {
    kept = listed->kept.bits;
  } else {
    kept = dir >= 0 ? kept_attributes(dir, host_name) : kept_attributes(root_.get(), path);
    // Kept only where a later change cannot leave the time as it is.
    if (listed && !link && (st.st_ctim < coarse_now() || fine_times_.count(st.st_dev)))
      listed->kept = {true, st.st_ino, st.st_ctim, kept};
  }
  if (S_ISDIR(st.st_mode)) {
    entry.attrib = static_cast<std::uint8_t>(attr_directory | kept.value_or(0));
  } else {
    entry.attrib = static_cast<std::uint8_t>(kept.value_or(attr_archive) | ((st.st_mode & 0222) ? 0 : attr_readonly));
    entry.size = st.st_size;
  }
  return entry;
}

namespace {
// The attribute DOS's hidden, system and archive bits are kept in, by the
// name and in the form Samba gives them ("0x22": its first text).
constexpr const char* attributes_name = "user.DOSATTRIB";
constexpr std::uint8_t kept_bits = attr_hidden | attr_system | attr_archive;

// The directories kept open with their listings, at most.
constexpr std::size_t kept_listings = 64;
}  // namespace

std::optional<std::uint8_t> HostDirectoryDisk::kept_attributes(int dir, const std::string& name) {
  char value[64] = {};
  const ssize_t n = kernel_get_attribute_at(dir, name.c_str(), attributes_name, value, sizeof value - 1);
  if (n < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return std::nullopt;
  char* end = nullptr;
  const unsigned long bits = std::strtoul(value + 2, &end, 16);
  if (end == value + 2) return std::nullopt;
  return static_cast<std::uint8_t>(bits & kept_bits);
}

bool HostDirectoryDisk::keep_attributes(int fd, std::uint8_t attrib, bool directory) {
  const std::uint8_t bits = attrib & kept_bits, usual = directory ? 0 : attr_archive;
  char value[8];
  std::snprintf(value, sizeof value, "0x%X", bits);
  const int kept = bits == usual ? kernel_remove_attribute(fd, attributes_name)
                                 : kernel_set_attribute(fd, attributes_name, value, std::strlen(value));
  return kept == 0 || errno == ENODATA || errno == ENOTSUP;
}

bool HostDirectoryDisk::right_in_this_call(const Listing& listing) const {
  return in_call_ && listing.checked_in == call_;
}

// A listing is right while its directory's change time is the one it was
// read at, once a call: the same call trusts what it found.
bool HostDirectoryDisk::still_right(Listing& listing) {
  if (!listing.dir) return false;
  if (right_in_this_call(listing)) return true;
  if (!listing.settled) return false;
  struct stat st {};
  if (::fstat(listing.dir.get(), &st) != 0 || !(st.st_ctim == listing.changed)) return false;
  listing.checked_in = call_;
  return true;
}

HostDirectoryDisk::Listing& HostDirectoryDisk::list(const std::string& host_dir, const std::string& dos_dir,
                                                    bool* read) {
  Listing& listing = listings_[host_dir];
  listing.used_in = call_;
  if (still_right(listing)) return listing;
  if (read) *read = true;
  listing = Listing{};
  listing.used_in = call_;
  listing.dir = open_beneath(root_.get(), host_dir, O_RDONLY | O_DIRECTORY);
  struct stat st {};
  const timespec tick = coarse_now();  // before the change time is read: a change after it moves the time on
  if (!listing.dir || ::fstat(listing.dir.get(), &st) != 0) return listing;
  listing.changed = st.st_ctim;
  listing.settled = listing.changed < tick || fine_times_.count(st.st_dev);
  listing.checked_in = call_;
  std::vector<Entry> entries;
  DIR* stream = ::fdopendir(::fcntl(listing.dir.get(), F_DUPFD_CLOEXEC, 0));
  // The names and kinds alone: an entry's size, date and permissions are
  // looked at when it is used (entry_of).
  while (const dirent* e = stream ? ::readdir(stream) : nullptr) {
    const std::optional<std::string> name = dos_name(e->d_name);
    if (!name) continue;
    if (e->d_type == DT_DIR || e->d_type == DT_REG)
      entries.push_back({*name, e->d_name, e->d_type == DT_DIR ? attr_directory : attr_archive, 0, 0});
    else if (std::optional<Entry> entry = entry_of(listing.dir.get(), host_dir, e->d_name, *name))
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
      if (hidden) hidden(dos_dir, entry.dos_name, entry.host_name);
      continue;
    }
    listing.entries.push_back(std::make_unique<const Entry>(std::move(entry)));
  }
  return listing;
}

// Each listing holds its directory open: the least used go when there are
// many, between calls, so that no call loses a directory it works in.
void HostDirectoryDisk::keep_listings_few() {
  if (listings_.size() <= kept_listings) return;
  std::vector<std::uint64_t> uses;
  for (const auto& [key, listing] : listings_) uses.push_back(listing.used_in);
  std::nth_element(uses.begin(), uses.begin() + kept_listings / 2, uses.end(), std::greater<>());
  const std::uint64_t oldest_kept = uses[kept_listings / 2];
  std::erase_if(listings_, [&](const auto& item) { return item.second.used_in < oldest_kept; });
}

void HostDirectoryDisk::forget() { listings_.clear(); }

void HostDirectoryDisk::forget(const std::string& host_dir) { listings_.erase(host_dir); }

void HostDirectoryDisk::forget_tree(const std::string& host_dir) {
  forget(host_dir);
  const std::string beneath = host_dir + "/";
  auto at = listings_.lower_bound(beneath);
  while (at != listings_.end() && at->first.starts_with(beneath)) at = listings_.erase(at);
}

HostDirectoryDisk::Entries::const_iterator HostDirectoryDisk::find_entry(const Entries& entries,
                                                                         const std::string& name) {
  const auto at = place_of(entries, name);
  return at != entries.end() && (*at)->dos_name == name ? at : entries.end();
}

// What DOS itself just made, moved or removed goes into the listings it
// was made through, which the same call found right; their change time is
// then the one the change left.
void HostDirectoryDisk::own_changes(const std::vector<OwnChange>& changes) {
  std::set<std::string> touched;
  for (const OwnChange& c : changes) {
    const auto found = listings_.find(c.host_dir);
    if (found == listings_.end()) continue;
    Listing& listing = found->second;
    const std::optional<std::string> name = dos_name(c.host_name);
    if ((in_call_ && listing.checked_in != call_) || !name) {
      listings_.erase(found);
      continue;
    }
    const auto at = place_of(listing.entries, *name);
    const bool listed = at != listing.entries.end() && (*at)->dos_name == *name;
    if (c.added) {
      if (listed) {
        listings_.erase(found);
        continue;
      }
      listing.entries.insert(at, std::make_unique<const Entry>(Entry{*name, c.host_name, c.attrib, 0, 0}));
    } else if (!listed || (*at)->host_name != c.host_name || listing.twins.count(*name)) {
      listings_.erase(found);  // a twin comes to light, or the listing was not right
      continue;
    } else {
      listing.entries.erase(at);
    }
    touched.insert(c.host_dir);
  }
  for (const std::string& key : touched) {
    const auto found = listings_.find(key);
    if (found == listings_.end()) continue;
    Listing& listing = found->second;
    struct stat st {};
    if (::fstat(listing.dir.get(), &st) != 0) {
      listings_.erase(found);
      continue;
    }
    listing.changed = st.st_ctim;
    // A time finer than the clock's tick shows a file system that promises
    // a new time for any later change once the time has been read. On one
    // that stamps changes with the tick, another program's change in the
    // same tick may leave the time as it is: the next call reads the
    // directory again.
    if (coarse_now() < listing.changed) fine_times_.insert(st.st_dev);
    listing.settled = fine_times_.count(st.st_dev) > 0;
  }
}

HostFd HostDirectoryDisk::open_entry(const Place& p, int flags, int mode) {
  if (p.dir < 0 || (p.entry && p.entry->link)) return open_beneath(root_.get(), p.host_path(), flags, mode);
  return HostFd(::openat(p.dir, p.host_name().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

// The directories on the way are taken from their listings as they are
// while the one the path ends in is still right: a directory moved or
// removed changes its own time as well as its parent's. When it is not, or
// a name on the way is missing, the way is looked at again, each listing
// checked.
DosError HostDirectoryDisk::place(const DiskPath& path, Place& out, bool looked_at, bool checked) {
  for (const bool trusting : {true, false}) {
    out = Place{};
    if (path.empty()) return dos_ok;
    bool again = false;
    bool trusted = false;  // a listing on the way is taken as kept, not found right in this call
    for (std::size_t i = 0; i + 1 < path.size() && !again; ++i) {
      const Listing* kept = trusting ? kept_listing(out.host_dir) : nullptr;
      trusted = trusted || (kept && !right_in_this_call(*kept));
      const Entries& entries = kept ? kept->entries : list(out.host_dir, out.dos_dir).entries;
      const auto found = find_entry(entries, path[i]);
      if (found == entries.end() || !((*found)->attrib & attr_directory)) {
        if (kept) again = true;
        else return dos_path_not_found;
        break;
      }
      out.host_dir = join(out.host_dir, (*found)->host_name);
      out.dos_dir += '\\';
      out.dos_dir += (*found)->dos_name;
    }
    if (again) continue;
    out.name = path.back();
    // An entry that is there is looked at on the host all the same (or was,
    // by the same call's lookup): found so, its directory's listing need not
    // be looked at. A change in the directory goes into a listing found
    // right, and an entry taken as listed comes from one.
    if (const Listing* kept = trusting && !checked ? kept_listing(out.host_dir) : nullptr) {
      const auto found = find_entry(kept->entries, out.name);
      out.dir = kept->dir.get();
      if (found == kept->entries.end()) {
        if (trusted || !right_in_this_call(*kept)) continue;
        return dos_ok;
      }
      if (!looked_at) {
        out.entry = **found;
        return dos_ok;
      }
      out.entry = entry_of(out.dir, out.host_dir, (*found)->host_name, (*found)->dos_name, found->get());
      if (out.entry) return dos_ok;
      continue;
    }
    bool read = false;
    const Listing& listing = list(out.host_dir, out.dos_dir, &read);
    const auto found = find_entry(listing.entries, out.name);
    // Where directories on the way were taken on trust, that a name is not
    // there is told only once each of them is found right.
    if (trusting && trusted && (read || found == listing.entries.end())) continue;
    out.dir = listing.dir ? listing.dir.get() : -1;
    if (found == listing.entries.end()) return dos_ok;
    // The entry as it is now: a write does not change its directory.
    if (looked_at) out.entry = entry_of(out.dir, out.host_dir, (*found)->host_name, (*found)->dos_name, found->get());
    else out.entry = **found;
    return dos_ok;
  }
  return dos_ok;
}

const HostDirectoryDisk::Listing* HostDirectoryDisk::kept_listing(const std::string& host_dir) {
  const auto found = listings_.find(host_dir);
  if (found == listings_.end() || !found->second.dir || !found->second.settled) return nullptr;
  found->second.used_in = call_;
  return &found->second;
}

DosError HostDirectoryDisk::lookup(const DiskPath& path, std::optional<DiskEntry>& entry) {
  entry.reset();
  if (path.empty()) {
    entry = DiskEntry{"", attr_directory, 0, 0, 0};
    return dos_ok;
  }
  Place p;
  if (const DosError e = place(path, p)) return e;
  if (p.entry) entry = shown(*p.entry);
  return dos_ok;
}

// The listing, found right in this call, knows each entry's name and kind:
// any change of an entry changes its directory's time. What a link leads
// to may change without it, and is looked at.
DosError HostDirectoryDisk::lookup_kind(const DiskPath& path, std::optional<DiskEntry>& entry) {
  entry.reset();
  if (path.empty()) {
    entry = DiskEntry{"", attr_directory, 0, 0, 0};
    return dos_ok;
  }
  Place p;
  if (const DosError e = place(path, p, /*looked_at=*/false, /*checked=*/true)) return e;
  if (p.entry && p.entry->link) p.entry = entry_of(p.dir, p.host_dir, p.entry->host_name, p.entry->dos_name);
  if (p.entry) entry = DiskEntry{p.entry->dos_name, p.entry->attrib, 0, 0, 0};
  return dos_ok;
}

DosError HostDirectoryDisk::find(const DiskPath& dir, std::uint32_t& index,
                                 const std::function<bool(const DiskEntry&)>& wanted, DiskEntry& found) {
  Place p;
  std::string host_dir = ".", dos_dir;
  if (!dir.empty()) {
    // The directory as its parent lists it: its own listing, checked next,
    // is read again when it has moved or gone.
    if (place(dir, p, /*looked_at=*/false) != dos_ok || !p.entry || !(p.entry->attrib & attr_directory))
      return dos_no_more_files;
    host_dir = p.host_path();
    dos_dir = p.dos_dir + "\\" + p.entry->dos_name;
  }
  const Listing& listing = list(host_dir, dos_dir);
  const Entries& listed = listing.entries;
  std::vector<Entry> dots;
  const std::size_t dot_count = host_dir != "." ? 2 : 0;  // a subdirectory begins with . and ..
  if (index < dot_count) {
    struct stat st {};
    if (listing.dir && ::fstat(listing.dir.get(), &st) == 0) {
      dots.push_back({".", ".", attr_directory, 0, st.st_mtime});
      dots.push_back({"..", "..", attr_directory, 0, st.st_mtime});
    }
  }
  for (; index < dot_count + listed.size(); ++index) {
    const bool dot = index < dot_count;
    if (dot && dots.empty()) continue;  // the directory is gone
    const Entry& named = dot ? dots[index] : *listed[index - dot_count];
    // The name and kind decide first; the date is read only for what is taken.
    if (!wanted(DiskEntry{named.dos_name, named.attrib, named.size, 0, 0})) continue;
    std::optional<Entry> now =
        dot ? named : entry_of(listing.dir.get(), host_dir, named.host_name, named.dos_name, &named);
    if (!now) continue;  // gone since the directory was read
    found = shown(*now);
    if (!wanted(found)) continue;  // changed since
    ++index;
    return dos_ok;
  }
  return dos_no_more_files;
}

// The listing, found right in this call, tells whether the entry is a
// file: a file opened to be read is not looked at itself.
DosError HostDirectoryDisk::open(const DiskPath& path, int access, std::unique_ptr<DiskFile>& file) {
  Place p;
  if (const DosError e = place(path, p, /*looked_at=*/false, /*checked=*/true)) return e;
  // What a link leads to may change without its directory's time: it is
  // looked at before it is opened.
  if (p.entry && p.entry->link) p.entry = entry_of(p.dir, p.host_dir, p.entry->host_name, p.entry->dos_name);
  if (!p.entry) return dos_file_not_found;
  if (p.entry->attrib & attr_directory) return dos_access_denied;
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  HostFd fd = open_entry(p, flags | O_NONBLOCK | O_NOCTTY);
  if (!fd) return from_errno(errno, dos_file_not_found);
  // Read-only is the host's write permissions, which the listing does not
  // know: a file opened to be written is looked at now, and left alone
  // unwritten when it is read-only (the host lets root write it).
  struct stat st {};
  if (access != 0 && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & 0222)))
    return dos_access_denied;
  file = std::make_unique<HostFile>(shared_from_this(), std::move(fd));
  return dos_ok;
}

DosError HostDirectoryDisk::create(const DiskPath& path, std::uint8_t attrib, std::unique_ptr<DiskFile>& file) {
  Place p;
  if (const DosError e = place(path, p, /*looked_at=*/sized(), /*changing=*/true)) return e;
  // A file DOS sees is emptied; any other name is made anew, so that a
  // host entry DOS does not see (a device node, a pipe) is never opened.
  const int mode = (attrib & attr_readonly) ? 0444 : 0666;
  const int how = p.entry ? O_TRUNC : O_CREAT | O_EXCL;
  HostFd fd = open_entry(p, O_RDWR | O_NONBLOCK | O_NOCTTY | how, mode);
  if (!fd) {
    const int error = errno;
    forget(p.host_dir);
    return error == EEXIST ? dos_access_denied : from_errno(error, dos_path_not_found);
  }
  if (!p.entry) own_changes({{p.host_dir, true, p.name, attr_archive}});
  struct stat st {};  // what O_EXCL made is a new file; what was emptied may have been replaced meanwhile
  if (p.entry && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) return dos_access_denied;
  // A new file is one to back up; one made anew has no attributes kept yet.
  if (p.entry || ((attrib | attr_archive) & kept_bits) != attr_archive)
    keep_attributes(fd.get(), attrib | attr_archive, false);
  changed(p.entry ? p.entry->size : 0, 0);
  file = std::make_unique<HostFile>(shared_from_this(), std::move(fd));
  return dos_ok;
}

DosError HostDirectoryDisk::remove(const DiskPath& path) {
  Place p;
  if (const DosError e = place(path, p, /*looked_at=*/sized(), /*changing=*/true)) return e;
  if (!p.entry) return dos_file_not_found;
  if (p.dir < 0 || ::unlinkat(p.dir, p.entry->host_name.c_str(), 0) != 0) {
    const int error = p.dir < 0 ? ENOENT : errno;
    forget(p.host_dir);
    return from_errno(error, dos_file_not_found);
  }
  own_changes({{p.host_dir, false, p.entry->host_name}});
  changed(p.entry->size, 0);
  return dos_ok;
}

DosError HostDirectoryDisk::rename(const DiskPath& from_path, const DiskPath& to_path, bool) {
  Place from, to;
  if (const DosError e = place(from_path, from, /*looked_at=*/false, /*changing=*/true)) return e;
  if (const DosError e = place(to_path, to, /*looked_at=*/false, /*changing=*/true)) return e;
  if (!from.entry) return dos_file_not_found;
  if (from.dir < 0 || to.dir < 0) return dos_path_not_found;
  const std::string& new_name = to.host_name();
  // The new file takes the replaced one's host permissions with its place,
  // so that an executable stays executable and a shared file shared.
  if (to.entry) {
    struct stat replaced {};
    const HostFd moved = open_entry(from, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (::fstatat(to.dir, new_name.c_str(), &replaced, 0) != 0 || !moved ||
        ::fchmod(moved.get(), replaced.st_mode & 07777) != 0)
      return dos_access_denied;
  }
  if (kernel_rename(from.dir, from.entry->host_name.c_str(), to.dir, new_name.c_str(), to.entry.has_value()) != 0) {
    const int error = errno;
    forget(from.host_dir);
    forget(to.host_dir);
    return from_errno(error, dos_file_not_found);
  }
  if (from.entry->attrib & attr_directory) forget_tree(from.host_path());
  if (to.entry) own_changes({{from.host_dir, false, from.entry->host_name}});
  else own_changes({{from.host_dir, false, from.entry->host_name}, {to.host_dir, true, new_name, from.entry->attrib}});
  return dos_ok;
}

DosError HostDirectoryDisk::make_directory(const DiskPath& path) {
  Place p;
  if (const DosError e = place(path, p, /*looked_at=*/false, /*changing=*/true)) return e;
  if (p.dir < 0 || ::mkdirat(p.dir, p.name.c_str(), 0777) != 0) {
    const int error = p.dir < 0 ? ENOENT : errno;
    forget(p.host_dir);
    return from_errno(error, dos_path_not_found);
  }
  own_changes({{p.host_dir, true, p.name, attr_directory}});
  return dos_ok;
}

DosError HostDirectoryDisk::remove_directory(const DiskPath& path) {
  Place p;
  if (const DosError e = place(path, p, /*looked_at=*/false, /*changing=*/true)) return e;
  if (!p.entry) return dos_path_not_found;
  const std::string host_path = p.host_path();
  const int dir = p.dir;
  const std::string host_dir = p.host_dir, host_name = p.entry->host_name;
  forget_tree(host_path);
  if (dir < 0 || ::unlinkat(dir, host_name.c_str(), AT_REMOVEDIR) != 0) {
    const int error = dir < 0 ? ENOENT : errno;
    forget(host_dir);
    return from_errno(error, dos_path_not_found);
  }
  own_changes({{host_dir, false, host_name}});
  return dos_ok;
}

DosError HostDirectoryDisk::set_attributes(const DiskPath& path, std::uint8_t attrib) {
  Place p;
  if (const DosError e = place(path, p)) return e;
  // Read-only is the write permissions; hidden, system and archive are
  // kept in an extended attribute, or dropped where the host's file system
  // has none.
  const HostFd fd = open_beneath(root_.get(), p.host_path(), O_RDONLY | O_NONBLOCK);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return from_errno(errno, dos_file_not_found);
  if (!keep_attributes(fd.get(), attrib, S_ISDIR(st.st_mode))) return dos_access_denied;
  const mode_t mode = (attrib & attr_readonly) ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
  return ::fchmod(fd.get(), mode & 07777) == 0 ? dos_ok : dos_access_denied;
}

DosError HostDirectoryDisk::space(DiskSpace& out) {
  std::int64_t total = 0, free = 0, cluster = cluster_bytes_;
  if (capacity_bytes_) {
    total = *capacity_bytes_;
    used_bytes_.reset();
    free = std::max<std::int64_t>(0, total - used_bytes());
  } else {
    struct statvfs vfs {};
    if (::fstatvfs(root_.get(), &vfs) != 0) return dos_access_denied;
    total = static_cast<std::int64_t>(vfs.f_blocks) * static_cast<std::int64_t>(vfs.f_frsize);
    free = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
    while (total / cluster > 65535 && cluster < 512 * 32768) cluster *= 2;
  }
  out = DiskSpace{cluster / 512, 512, free / cluster, total / cluster};
  return dos_ok;
}

std::optional<DiskEntry> HostDirectoryDisk::label() {
  const HostFd fd = open_beneath(root_.get(), ".volume", O_RDONLY | O_NONBLOCK);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  char text[64];
  const ssize_t n = ::read(fd.get(), text, sizeof text);
  std::string out;
  for (ssize_t i = 0; i < n && text[i] != '\n' && text[i] != '\r' && out.size() < 11; ++i)
    if (text[i] >= 0x20 && text[i] < 0x7F && text[i] != '.') out += ascii_upper(text[i]);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.empty()) return std::nullopt;
  DiskEntry entry{out, attr_label, 0, 0, 0};
  dos_date_time(st.st_mtime, entry.date, entry.time);
  return entry;
}

std::string HostDirectoryDisk::name() const { return std::filesystem::path(root_path_).filename().string(); }

// A host path and a directory are asked for what the same call has just
// looked up: the listing's names serve.
std::optional<std::string> HostDirectoryDisk::host_path(const DiskPath& path) {
  if (path.empty()) return root_path_;
  Place p;
  if (place(path, p, /*looked_at=*/false) != dos_ok) return std::nullopt;
  return root_path_ + "/" + p.host_path();
}

HostFd HostDirectoryDisk::host_directory(const DiskPath& path) {
  if (path.empty()) return open_beneath(root_.get(), ".", O_RDONLY | O_DIRECTORY);
  Place p;
  if (place(path, p, /*looked_at=*/false) != dos_ok || !p.entry) return HostFd();
  // A listing found right in this call holds the directory open already.
  const std::string host_path = p.host_path();
  const auto kept = listings_.find(host_path);
  if (kept != listings_.end() && kept->second.dir && right_in_this_call(kept->second))
    return HostFd(::fcntl(kept->second.dir.get(), F_DUPFD_CLOEXEC, 0));
  return open_beneath(root_.get(), host_path, O_RDONLY | O_DIRECTORY);
}

std::int64_t HostDirectoryDisk::rounded(std::int64_t size) const { return whole_clusters(size, cluster_bytes_); }

std::int64_t HostDirectoryDisk::used_bytes() {
  if (!used_bytes_) used_bytes_ = tree_bytes(root_.get(), cluster_bytes_, 0);
  return *used_bytes_;
}

void HostDirectoryDisk::changed(std::int64_t before, std::int64_t after) {
  if (used_bytes_) *used_bytes_ += rounded(after) - rounded(before);
}

std::int64_t HostDirectoryDisk::largest_size(std::int64_t size, std::int64_t wanted) {
  if (!capacity_bytes_) return wanted;
  const std::int64_t need = rounded(wanted) - rounded(size);
  std::int64_t room = *capacity_bytes_ - used_bytes();
  if (need > room) {  // count again: the host may have freed some
    used_bytes_.reset();
    room = *capacity_bytes_ - used_bytes();
  }
  if (need <= room) return wanted;
  return rounded(size) + std::max<std::int64_t>(room, 0) / cluster_bytes_ * cluster_bytes_;
}

}  // namespace kitpc
