#include "dos/host_disk.h"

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
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "dos/dos_names.h"
#include "dos/dos_time.h"
#include "dos/kernel_calls.h"

namespace kitpc {

namespace {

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
    while (done < count) {
      const ssize_t n = ::read(fd_.get(), to + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return dos_access_denied;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return dos_ok;
  }

  DosError write(const char* from, std::size_t count, std::size_t& done) override {
    const int fd = fd_.get();
    if (count && !disk_->sized()) {  // no disk size to keep to: the host's disk alone can be full
      done = write_what_fits(fd, from, count);
      return dos_ok;
    }
    struct stat st{};
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ::fstat(fd, &st) != 0) return dos_access_denied;
    if (count == 0) {  // a write of nothing sets the file's end here
      if (::ftruncate(fd, position) != 0) return dos_access_denied;
      disk_->changed(st.st_size, position);
      done = 0;
      return dos_ok;
    }
    std::int64_t fits = static_cast<std::int64_t>(count);
    if (position + fits > st.st_size)
      fits = std::max<std::int64_t>(0, std::min(fits, disk_->largest_size(st.st_size, position + fits) - position));
    done = write_what_fits(fd, from, static_cast<std::size_t>(fits));
    struct stat after{};
    if (::fstat(fd, &after) == 0) disk_->changed(st.st_size, after.st_size);
    return dos_ok;
  }

  DosError seek(std::int32_t offset, int origin, std::int64_t& position) override {
    position = ::lseek(fd_.get(), offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    return position < 0 ? dos_invalid_function : dos_ok;
  }

  DosError date_time(std::uint16_t& date, std::uint16_t& time) override {
    struct stat st{};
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
};

}  // namespace

HostDirectoryDisk::HostDirectoryDisk(HostFd root, std::string root_path, std::optional<std::int64_t> capacity_bytes)
    : root_(std::move(root)), root_path_(std::move(root_path)), capacity_bytes_(capacity_bytes) {
  if (capacity_bytes_)
    while (*capacity_bytes_ / cluster_bytes_ > 65535) cluster_bytes_ *= 2;
  watch_ = HostFd(kernel_watch_open());  // none: every listing is read again each time
}

std::string HostDirectoryDisk::Place::host_path() const { return join(host_dir, entry ? entry->host_name : name); }

DiskEntry HostDirectoryDisk::shown(const Entry& e) {
  DiskEntry out{e.dos_name, e.attrib, e.size, 0, 0};
  dos_date_time(e.mtime, out.date, out.time);
  return out;
}

void HostDirectoryDisk::call_begins() {
  in_call_ = true;
  changes_taken_ = false;
}

void HostDirectoryDisk::call_ends() { in_call_ = false; }

std::optional<HostDirectoryDisk::Entry> HostDirectoryDisk::entry_of(int dir, const std::string& host_dir,
                                                                    const std::string& host_name,
                                                                    const std::string& dos_name) {
  struct stat st{};
  const std::string path = join(host_dir, host_name);
  // Only the kind, size, date and permissions are looked at here; what
  // opens the entry opens it beneath the drive's directory.
  if (::fstatat(dir >= 0 ? dir : root_.get(), dir >= 0 ? host_name.c_str() : path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  if (S_ISLNK(st.st_mode)) {  // seen only when it stays inside the disk
    const HostFd target = open_beneath(root_.get(), path, O_PATH);
    if (!target || ::fstat(target.get(), &st) != 0) return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;  // no host devices, pipes or sockets
  Entry entry{dos_name, host_name, 0, 0, st.st_mtime};
  const std::string at = "/proc/self/fd/" + std::to_string(dir >= 0 ? dir : root_.get()) + "/" +
                         (dir >= 0 ? host_name : path);
  const std::optional<std::uint8_t> kept = kept_attributes(at);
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
}  // namespace

std::optional<std::uint8_t> HostDirectoryDisk::kept_attributes(const std::string& path) {
  char value[64] = {};
  const ssize_t n = kernel_get_attribute(path.c_str(), attributes_name, value, sizeof value - 1);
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

void HostDirectoryDisk::take_changes() {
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
        return (e->mask & c.event) && e->len && c.host_name == e->name && watched->second.count(c.host_dir);
      });
      std::optional<std::string> told;
      if (own != own_changes_.end()) {
        told = own->host_dir;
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

const HostDirectoryDisk::Entries& HostDirectoryDisk::list(const std::string& host_dir, const std::string& dos_dir) {
  if (!changes_taken_) {
    take_changes();
    changes_taken_ = in_call_;
  }
  Listing& listing = listings_[host_dir];
  // A listing is kept while the kernel says nothing changed in its
  // directory; it is read again, beneath the drive's directory, otherwise.
  if (listing.kept) return listing.entries;
  listing = Listing{};
  const HostFd dir = open_beneath(root_.get(), host_dir, O_RDONLY | O_DIRECTORY);
  if (!dir) return listing.entries;
  // Watched before it is read: a change while it is read is heard of.
  if (watch_) {
    const std::string self = "/proc/self/fd/" + std::to_string(dir.get());
    const int wd = kernel_watch_add(watch_.get(), self.c_str(),
                                    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR);
    if (wd >= 0) {
      watched_[wd].insert(host_dir);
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
    else if (std::optional<Entry> entry = entry_of(dir.get(), host_dir, e->d_name, *name))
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
  return listing.entries;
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

void HostDirectoryDisk::own_changes(const std::vector<OwnChange>& changes) {
  own_changes_.clear();
  for (const OwnChange& c : changes)
    if (const auto found = listings_.find(c.host_dir); found != listings_.end() && found->second.kept)
      own_changes_.push_back(c);
  // The kernel has queued the changes by now, behind whatever the host did before.
  take_changes();
  std::set<std::string> unheard;
  for (const OwnChange& c : own_changes_) unheard.insert(c.host_dir);
  own_changes_.clear();
  for (const OwnChange& c : changes) {
    const auto found = listings_.find(c.host_dir);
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

DosError HostDirectoryDisk::place(const DiskPath& path, Place& out) {
  out = Place{};
  if (path.empty()) return dos_ok;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Entries& entries = list(out.host_dir, out.dos_dir);
    const auto found = find_entry(entries, path[i]);
    if (found == entries.end() || !((*found)->attrib & attr_directory)) return dos_path_not_found;
    out.host_dir = join(out.host_dir, (*found)->host_name);
    out.dos_dir += "\\" + (*found)->dos_name;
  }
  out.name = path.back();
  const Entries& entries = list(out.host_dir, out.dos_dir);
  const auto found = find_entry(entries, out.name);
  // The entry as it is now: a write does not change its directory.
  if (found != entries.end()) out.entry = entry_of(-1, out.host_dir, (*found)->host_name, (*found)->dos_name);
  return dos_ok;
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

DosError HostDirectoryDisk::find(const DiskPath& dir, std::uint32_t& index,
                                 const std::function<bool(const DiskEntry&)>& wanted, DiskEntry& found) {
  Place p;
  std::string host_dir = ".", dos_dir;
  if (!dir.empty()) {
    if (place(dir, p) != dos_ok || !p.entry || !(p.entry->attrib & attr_directory)) return dos_no_more_files;
    host_dir = p.host_path();
    dos_dir = p.dos_dir + "\\" + p.entry->dos_name;
  }
  std::vector<Entry> dots;
  const std::size_t dot_count = host_dir != "." ? 2 : 0;  // a subdirectory begins with . and ..
  if (index < dot_count) {
    const HostFd self = open_beneath(root_.get(), host_dir, O_PATH | O_DIRECTORY);
    struct stat st{};
    if (self && ::fstat(self.get(), &st) == 0) {
      dots.push_back({".", ".", attr_directory, 0, st.st_mtime});
      dots.push_back({"..", "..", attr_directory, 0, st.st_mtime});
    }
  }
  const Entries& listed = list(host_dir, dos_dir);
  for (; index < dot_count + listed.size(); ++index) {
    const bool dot = index < dot_count;
    if (dot && dots.empty()) continue;  // the directory is gone
    const Entry& named = dot ? dots[index] : *listed[index - dot_count];
    if (!wanted(shown(named))) continue;
    std::optional<Entry> now = dot ? named : entry_of(-1, host_dir, named.host_name, named.dos_name);
    if (!now) continue;  // gone since the directory was read
    found = shown(*now);
    if (!wanted(found)) continue;  // changed since
    ++index;
    return dos_ok;
  }
  return dos_no_more_files;
}

DosError HostDirectoryDisk::open(const DiskPath& path, int access, std::unique_ptr<DiskFile>& file) {
  Place p;
  if (const DosError e = place(path, p)) return e;
  if (!p.entry) return dos_file_not_found;
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  HostFd fd = open_beneath(root_.get(), p.host_path(), flags | O_NONBLOCK);
  if (!fd) return from_errno(errno, dos_file_not_found);
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return dos_access_denied;
  file = std::make_unique<HostFile>(shared_from_this(), std::move(fd));
  return dos_ok;
}

DosError HostDirectoryDisk::create(const DiskPath& path, std::uint8_t attrib, std::unique_ptr<DiskFile>& file) {
  Place p;
  if (const DosError e = place(path, p)) return e;
  // A file DOS sees is emptied; any other name is made anew, so that a
  // host entry DOS does not see (a device node, a pipe) is never opened.
  const int mode = (attrib & attr_readonly) ? 0444 : 0666;
  const int how = p.entry ? O_TRUNC : O_CREAT | O_EXCL;
  HostFd fd = open_beneath(root_.get(), p.host_path(), O_RDWR | O_NONBLOCK | how, mode);
  if (!fd) {
    const int error = errno;
    forget(p.host_dir);
    return error == EEXIST ? dos_access_denied : from_errno(error, dos_path_not_found);
  }
  if (!p.entry) own_changes({{p.host_dir, IN_CREATE, p.name, attr_archive}});
  struct stat st{};  // what O_EXCL made is a new file; what was emptied may have been replaced meanwhile
  if (p.entry && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) return dos_access_denied;
  keep_attributes(fd.get(), attrib | attr_archive, false);  // a new file is one to back up
  changed(p.entry ? p.entry->size : 0, 0);
  file = std::make_unique<HostFile>(shared_from_this(), std::move(fd));
  return dos_ok;
}

DosError HostDirectoryDisk::remove(const DiskPath& path) {
  Place p;
  if (const DosError e = place(path, p)) return e;
  if (!p.entry) return dos_file_not_found;
  const HostFd parent = open_beneath(root_.get(), p.host_dir, O_PATH | O_DIRECTORY);
  if (!parent || ::unlinkat(parent.get(), p.entry->host_name.c_str(), 0) != 0) {
    const int error = errno;
    forget(p.host_dir);
    return from_errno(error, dos_file_not_found);
  }
  own_changes({{p.host_dir, IN_DELETE, p.entry->host_name}});
  changed(p.entry->size, 0);
  return dos_ok;
}

DosError HostDirectoryDisk::rename(const DiskPath& from_path, const DiskPath& to_path, bool) {
  Place from, to;
  if (const DosError e = place(from_path, from)) return e;
  if (const DosError e = place(to_path, to)) return e;
  if (!from.entry) return dos_file_not_found;
  const HostFd old_dir = open_beneath(root_.get(), from.host_dir, O_PATH | O_DIRECTORY);
  const HostFd other_dir =
      to.host_dir == from.host_dir ? HostFd() : open_beneath(root_.get(), to.host_dir, O_PATH | O_DIRECTORY);
  const HostFd& new_dir = to.host_dir == from.host_dir ? old_dir : other_dir;
  if (!old_dir || !new_dir) return dos_path_not_found;
  const std::string& new_name = to.entry ? to.entry->host_name : to.name;
  // The new file takes the replaced one's host permissions with its place,
  // so that an executable stays executable and a shared file shared.
  if (to.entry) {
    struct stat replaced{};
    const HostFd moved = open_beneath(root_.get(), from.host_path(), O_RDONLY | O_NONBLOCK);
    if (::fstatat(new_dir.get(), new_name.c_str(), &replaced, 0) != 0 || !moved ||
        ::fchmod(moved.get(), replaced.st_mode & 07777) != 0)
      return dos_access_denied;
  }
  if (kernel_rename(old_dir.get(), from.entry->host_name.c_str(), new_dir.get(), new_name.c_str(),
                    to.entry.has_value()) != 0) {
    const int error = errno;
    forget(from.host_dir);
    forget(to.host_dir);
    return from_errno(error, dos_file_not_found);
  }
  if (from.entry->attrib & attr_directory) forget_tree(from.host_path());
  own_changes({{from.host_dir, IN_MOVED_FROM, from.entry->host_name},
               {to.host_dir, IN_MOVED_TO, new_name, from.entry->attrib}});
  return dos_ok;
}

DosError HostDirectoryDisk::make_directory(const DiskPath& path) {
  Place p;
  if (const DosError e = place(path, p)) return e;
  const HostFd parent = open_beneath(root_.get(), p.host_dir, O_PATH | O_DIRECTORY);
  if (!parent || ::mkdirat(parent.get(), p.name.c_str(), 0777) != 0) {
    const int error = errno;
    forget(p.host_dir);
    return from_errno(error, dos_path_not_found);
  }
  own_changes({{p.host_dir, IN_CREATE, p.name, attr_directory}});
  return dos_ok;
}

DosError HostDirectoryDisk::remove_directory(const DiskPath& path) {
  Place p;
  if (const DosError e = place(path, p)) return e;
  if (!p.entry) return dos_path_not_found;
  const HostFd parent = open_beneath(root_.get(), p.host_dir, O_PATH | O_DIRECTORY);
  forget_tree(p.host_path());
  if (!parent || ::unlinkat(parent.get(), p.entry->host_name.c_str(), AT_REMOVEDIR) != 0) {
    const int error = errno;
    forget(p.host_dir);
    return from_errno(error, dos_path_not_found);
  }
  own_changes({{p.host_dir, IN_DELETE, p.entry->host_name}});
  return dos_ok;
}

DosError HostDirectoryDisk::set_attributes(const DiskPath& path, std::uint8_t attrib) {
  Place p;
  if (const DosError e = place(path, p)) return e;
  // Read-only is the write permissions; hidden, system and archive are
  // kept in an extended attribute, or dropped where the host's file system
  // has none.
  const HostFd fd = open_beneath(root_.get(), p.host_path(), O_RDONLY | O_NONBLOCK);
  struct stat st{};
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
    struct statvfs vfs{};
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
  struct stat st{};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  char text[64];
  const ssize_t n = ::read(fd.get(), text, sizeof text);
  std::string out;
  for (ssize_t i = 0; i < n && text[i] != '\n' && text[i] != '\r' && out.size() < 11; ++i)
    if (text[i] >= 0x20 && text[i] < 0x7F && text[i] != '.') out += upper(text[i]);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.empty()) return std::nullopt;
  DiskEntry entry{out, attr_label, 0, 0, 0};
  dos_date_time(st.st_mtime, entry.date, entry.time);
  return entry;
}

std::string HostDirectoryDisk::name() const { return std::filesystem::path(root_path_).filename().string(); }

std::optional<std::string> HostDirectoryDisk::host_path(const DiskPath& path) {
  if (path.empty()) return root_path_;
  Place p;
  if (place(path, p) != dos_ok) return std::nullopt;
  return root_path_ + "/" + p.host_path();
}

HostFd HostDirectoryDisk::host_directory(const DiskPath& path) {
  if (path.empty()) return open_beneath(root_.get(), ".", O_RDONLY | O_DIRECTORY);
  Place p;
  if (place(path, p) != dos_ok || !p.entry) return HostFd();
  return open_beneath(root_.get(), p.host_path(), O_RDONLY | O_DIRECTORY);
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
