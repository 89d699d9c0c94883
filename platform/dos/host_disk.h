// A disk that is a host directory: DOS sees the 8.3 names among the
// host's, in upper case, and no path, no symbolic link, leads out of it.
// Listings are kept, each with its directory open, while the directory's
// change time says nothing changed in it since; what DOS itself changes is
// put into them as it is made.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <map>
#include <set>
#include <string>

#include "dos/disk.h"

namespace kitpc {

class HostDirectoryDisk : public Disk, public std::enable_shared_from_this<HostDirectoryDisk> {
 public:
  // `root` open on the directory. `capacity_bytes`: the disk's size (none:
  // the host's free space is the disk's).
  HostDirectoryDisk(HostFd root, std::string root_path, std::optional<std::int64_t> capacity_bytes);

  DosError lookup(const DiskPath& path, std::optional<DiskEntry>& entry) override;
  DosError lookup_kind(const DiskPath& path, std::optional<DiskEntry>& entry) override;
  DosError find(const DiskPath& dir, std::uint32_t& index, const std::function<bool(const DiskEntry&)>& wanted,
                DiskEntry& found) override;
  DosError open(const DiskPath& path, int access, std::unique_ptr<DiskFile>& file) override;
  DosError create(const DiskPath& path, std::uint8_t attrib, std::unique_ptr<DiskFile>& file) override;
  DosError remove(const DiskPath& path) override;
  DosError rename(const DiskPath& from, const DiskPath& to, bool replace) override;
  DosError make_directory(const DiskPath& path) override;
  DosError remove_directory(const DiskPath& path) override;
  DosError set_attributes(const DiskPath& path, std::uint8_t attrib) override;
  DosError space(DiskSpace& out) override;
  std::optional<DiskEntry> label() override;
  std::string name() const override;
  std::optional<std::string> host_path(const DiskPath& path) override;
  HostFd host_directory(const DiskPath& path) override;
  void forget() override;
  void call_begins() override;
  void call_ends() override;

  // The bytes a file of `before` bytes grew or shrank by, for the free space.
  void changed(std::int64_t before, std::int64_t after);
  // The room left for a file of `size` bytes to grow to `wanted` bytes.
  std::int64_t largest_size(std::int64_t size, std::int64_t wanted);
  bool sized() const { return capacity_bytes_.has_value(); }

 private:
  struct Entry {
    std::string dos_name, host_name;
    std::uint8_t attrib = 0;
    std::int64_t size = 0;
    std::time_t mtime = 0;
    bool link = false;  // a symbolic link that stays inside the disk
    // The kept attributes as last read, with the inode and change time
    // they were read at: a change of them changes the time.
    struct Kept {
      bool known = false;
      ino_t inode = 0;
      timespec changed{};
      std::optional<std::uint8_t> bits;
    };
    mutable Kept kept;
  };
  using Entries = std::vector<std::unique_ptr<const Entry>>;
  // A DOS path on this disk: the host directory that holds what it names,
  // that directory as DOS names it, the directory itself open (the
  // listing's), and the entry when it exists.
  struct Place {
    std::string host_dir = ".";
    std::string dos_dir;  // "" for the root, "\SUB" beneath it
    std::string name;
    int dir = -1;
    std::optional<Entry> entry;
    std::string host_path() const;
    // The entry's host name (or the new name) as the directory's *at calls take it.
    const std::string& host_name() const { return entry ? entry->host_name : name; }
  };
  // `looked_at`: the entry's size, date and permissions read from the host
  // now; otherwise only its name and kind, from the listing, where the
  // caller looked it up in the same call. `checked`: the listing of the
  // directory is found right first (the call changes the directory, or
  // takes the entry's kind from the listing).
  DosError place(const DiskPath& path, Place& out, bool looked_at = true, bool checked = false);
  struct Listing;
  // The listing of `host_dir`, read again unless it is still right (`read` then set).
  Listing& list(const std::string& host_dir, const std::string& dos_dir, bool* read = nullptr);
  // The listing of `host_dir` as it was last found right, if it is kept.
  const Listing* kept_listing(const std::string& host_dir);
  bool still_right(Listing& listing);
  bool right_in_this_call(const Listing& listing) const;  // found right already by this call
  // The entry as the host has it now; `listed`, its listing's entry, keeps
  // what was read of its attributes.
  std::optional<Entry> entry_of(int dir, const std::string& host_dir, const std::string& host_name,
                                const std::string& dos_name, const Entry* listed = nullptr);
  // Opens the entry `p` names with open(2)'s flags: beneath its directory,
  // or beneath the drive's when it is a link.
  HostFd open_entry(const Place& p, int flags, int mode = 0);
  void forget(const std::string& host_dir);
  void forget_tree(const std::string& host_dir);
  void keep_listings_few();
  struct OwnChange {
    std::string host_dir;
    bool added;  // made or moved in; otherwise removed or moved away
    std::string host_name;
    std::uint8_t attrib = 0;
  };
  void own_changes(const std::vector<OwnChange>& changes);
  static Entries::const_iterator find_entry(const Entries& entries, const std::string& name);
  static DiskEntry shown(const Entry& e);
  // The hidden, system and archive bits kept for the entry `name` in the
  // open directory `dir`; nothing when none are kept.
  static std::optional<std::uint8_t> kept_attributes(int dir, const std::string& name);
  // Keeps them for the open entry `fd`; false when the host refuses.
  static bool keep_attributes(int fd, std::uint8_t attrib, bool directory);
  std::int64_t used_bytes();
  std::int64_t rounded(std::int64_t size) const;

  HostFd root_;
  std::string root_path_;
  std::optional<std::int64_t> capacity_bytes_;
  std::int64_t cluster_bytes_ = 512;
  std::optional<std::int64_t> used_bytes_;  // known since the disk went in
  struct Listing {
    HostFd dir;          // the directory itself, for its change time and the calls in it
    timespec changed{};  // its change time when the entries were last right
    // Whether the change time tells of every later change. A host file
    // system may stamp changes with the clock's tick, so that a second
    // change within the tick of the one seen leaves the time as it was: a
    // listing read in the tick its directory last changed in is read again
    // by the next call.
    bool settled = false;
    std::uint64_t checked_in = 0;  // the call it was last found right in
    std::uint64_t used_in = 0;
    Entries entries;
    std::set<std::string> twins;  // the DOS names whose entry hides a host name differing only in case
  };
  std::map<std::string, Listing> listings_;
  std::set<dev_t> fine_times_;  // the host file systems seen to stamp changes finer than the clock's tick
  bool in_call_ = false;
  std::uint64_t call_ = 1;  // counts DOS calls; each looks at a listing's directory once
};

}  // namespace kitpc
