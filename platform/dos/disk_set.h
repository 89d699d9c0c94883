// A drive's disks: the set it was given, the one inserted now, swapping
// and ejecting them, and the activity light DOS's work on it lights.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/disk.h"

namespace kitpc {

class DiskSet {
 public:
  // `disks`: host directories and image files; `capacity_bytes` the size
  // a host directory of the set shows (none: the host's free space).
  DiskSet(std::vector<std::string> disks, bool readonly, std::optional<std::int64_t> capacity_bytes);

  // Disk `index` (from 0) goes in; -1 takes the disk out. False, `error`
  // saying why, when there is no such disk or it cannot be opened.
  bool insert(int index, std::string* error = nullptr);
  // "" the next disk of the set (after the last the first; after an eject
  // the one after the disk taken out), "N" disk N from 1, "-" the disk taken
  // out. Gives the disk now in the drive (from 1, 0 for none), nothing when
  // the disk is not there.
  std::optional<int> change(std::string_view which);

  // The disk in the drive, or none.
  const std::shared_ptr<Disk>& disk() const { return disk_; }
  bool empty() const { return !disk_; }
  std::size_t size() const { return disks_.size(); }
  // Writes are refused: --readonly, or a disk that is itself read-only.
  bool write_protected() const { return readonly_ || (disk_ && disk_->write_protected()); }
  // DOS works on the disk now.
  void used() const {
    if (activity) activity();
  }
  std::function<void()> activity;

  struct Status {
    int disk = 0;       // from 1; 0 none in the drive
    int disks = 0;      // in its set
    std::string name;   // the inserted disk's directory or image file name
    std::string label;  // its volume label, if it has one
    bool readonly = false;
    std::vector<std::string> names;  // every disk of the set, as `name` gives them
  };
  Status status() const;

 private:
  std::vector<std::string> disks_;
  bool readonly_ = false;
  std::optional<std::int64_t> capacity_bytes_;
  int inserted_ = -1, last_inserted_ = -1;
  std::string label_;  // the inserted disk's, as it was when it went in
  std::shared_ptr<Disk> disk_;
};

}  // namespace kitpc
