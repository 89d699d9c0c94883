/*
 * Opens a drive's disks and swaps them: change turns a request into an index, insert opens that
 * disk through open_disk and puts it in the old one's place, and status reports what is in the
 * drive. Inside, indexes count from 0 with -1 for an empty drive; callers of change and status see
 * them from 1, with 0 for empty.
 */
#include "dos/disk_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/parse.h"
#include "dos/fat_image.h"
#include "dos/host_disk.h"

namespace kitpc {

std::shared_ptr<Disk> open_disk(const std::string& path, std::optional<std::int64_t> capacity_bytes,
                                std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return FatImageDisk::open_file(path, error);
  HostFd root(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root) {
    error = std::strerror(errno);
    return nullptr;
  }
  // The kernel's own name for the open directory, wherever the run started.
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(root.get());
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  // readlink adds no terminating zero, so its count gives the length; where it fails, the path is
  // made absolute instead.
  std::string root_path =
      n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::filesystem::absolute(path).string();
  return std::make_shared<HostDirectoryDisk>(std::move(root), std::move(root_path), capacity_bytes);
}

DiskSet::DiskSet(std::vector<std::string> disks, bool readonly, std::optional<std::int64_t> capacity_bytes)
    : disks_(std::move(disks)), readonly_(readonly), capacity_bytes_(capacity_bytes) {}

bool DiskSet::insert(int index, std::string* error) {
  if (index < -1 || index >= static_cast<int>(disks_.size())) return false;
  std::shared_ptr<Disk> disk;
  if (index >= 0) {
    std::string why;
    disk = open_disk(disks_[static_cast<std::size_t>(index)], capacity_bytes_, why);
    if (!disk) {
      if (error) *error = why;
      return false;
    }
  }
  // The new disk is open by now: a failure above returns with the old one still in the drive.
  if (disk_) disk_->flush();
  disk_ = std::move(disk);
  const std::optional<DiskEntry> label = disk_ ? disk_->label() : std::nullopt;
  label_ = label ? label->name : "";
  inserted_ = index;
  // An eject leaves last_inserted_ alone, so that an empty request afterwards goes on from the
  // disk taken out.
  if (index >= 0) last_inserted_ = index;
  return true;
}

std::optional<int> DiskSet::change(std::string_view which) {
  int index = -1;
  if (which.empty()) {
    if (disks_.empty()) return std::nullopt;
    // With three disks, 2 gives (2 + 1) % 3 = 0, the first again; the initial -1 gives 0 too.
    index = (last_inserted_ + 1) % static_cast<int>(disks_.size());
  } else if (which != "-") {
    const std::optional<int> number = parse_integer(which);
    // 0 is refused here, since 0 - 1 would be -1, the eject.
    if (!number || *number < 1) return std::nullopt;
    index = *number - 1;
  }
  if (!insert(index)) return std::nullopt;
  return index + 1;
}

DiskSet::Status DiskSet::status() const {
  Status status{inserted_ + 1, static_cast<int>(disks_.size()), "", label_, write_protected(), {}};
  for (const std::string& disk : disks_) status.names.push_back(std::filesystem::path(disk).filename().string());
  if (inserted_ >= 0) status.name = status.names[static_cast<std::size_t>(inserted_)];
  if ((status.name.empty() || status.name == ".") && disk_) status.name = disk_->name();
  return status;
}

}  // namespace kitpc
