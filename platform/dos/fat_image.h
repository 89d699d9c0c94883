// A disk that is an image of a FAT12 or FAT16 file system: a floppy of any
// of the PC's sizes (160 KB to 2.88 MB), or a hard disk of one partition,
// with or without a master boot record. The image is read whole into
// memory and worked on there; at each point where DOS's work is meant to
// last (a file closed, a directory changed, the disk taken out, the run's
// end) the whole image is written beside its file and renamed over it, so
// that a run killed at any moment leaves either the image before that
// point or the one after it, never a torn one.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dos/disk.h"

namespace kitpc {

// An image that holds no FAT12 or FAT16 disk the kit can use.
struct DiskImageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FatImageDisk : public Disk, public std::enable_shared_from_this<FatImageDisk> {
 public:
  // The disk in `image`; `file`: where it is kept (none: it lives in memory
  // only). Throws DiskImageError for an image that is no disk.
  FatImageDisk(std::vector<std::uint8_t> image, std::string file, bool write_protected);
  // The image file `path`: write-protected when the file cannot be written.
  // Nothing, `error` saying why, when it cannot be read or is no disk.
  static std::shared_ptr<FatImageDisk> open_file(const std::string& path, std::string& error);
  ~FatImageDisk() override;

  DosError lookup(const DiskPath& path, std::optional<DiskEntry>& entry) override;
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
  bool write_protected() const override { return write_protected_; }
  DosError flush() override;
  std::string name() const override;

  // The image as it stands in memory.
  std::span<const std::uint8_t> bytes() const { return image_; }
  bool fat16() const { return fat16_; }

  // What an open file of the disk works with.
  class File;

 private:
  friend class File;
  // One 32-byte directory entry's place in the image.
  using Slot = std::size_t;
  // A directory: the root's fixed area (cluster 0) or a subdirectory's chain.
  struct Directory {
    std::uint32_t cluster = 0;
  };
  std::uint32_t fat(std::uint32_t cluster) const;
  void set_fat(std::uint32_t cluster, std::uint32_t value);
  bool valid_cluster(std::uint32_t cluster) const { return cluster >= 2 && cluster <= max_cluster_; }
  bool chain_end(std::uint32_t value) const { return value >= (fat16_ ? 0xFFF8u : 0xFF8u); }
  // The clusters of the chain from `first`; false when it leaves the disk,
  // meets a free or bad cluster, or loops.
  bool chain(std::uint32_t first, std::vector<std::uint32_t>& out) const;
  std::size_t cluster_offset(std::uint32_t cluster) const;
  // The slots of a directory, in order; false when its chain is damaged
  // (the slots before the damage are given).
  bool slots(Directory dir, std::vector<Slot>& out) const;
  // The directory entry's fields.
  std::uint8_t* at(Slot slot) { return image_.data() + slot; }
  const std::uint8_t* at(Slot slot) const { return image_.data() + slot; }
  static bool in_use(const std::uint8_t* e);
  static std::string entry_name(const std::uint8_t* e);
  DiskEntry entry_of(Slot slot) const;
  std::uint32_t first_cluster(Slot slot) const;
  // The entry of `name` in `dir`, if there is one.
  std::optional<Slot> find_slot(Directory dir, const std::string& name) const;
  // The directory `path` names; dos_path_not_found when it is not one.
  DosError directory(const DiskPath& path, Directory& out) const;
  // The entry `path` names (its directory in `parent`).
  DosError entry(const DiskPath& path, Directory& parent, std::optional<Slot>& slot) const;
  // A free slot in `dir`, the directory grown by a cluster when it has none.
  DosError free_slot(Directory dir, Slot& out);
  // The entry at `slot` of `dir` is deleted, with the pieces of its long name.
  void drop(Directory dir, Slot slot);
  // A free cluster, marked as the chain's end and cleared; 0 when the disk is full.
  std::uint32_t allocate();
  void free_chain(std::uint32_t first);
  std::int64_t free_clusters() const;
  // Makes a new entry `name` in `dir`.
  DosError make_entry(Directory dir, const std::string& name, std::uint8_t attrib, std::uint32_t cluster, Slot& out);
  void stamp(Slot slot);
  bool is_open(Slot slot) const { return open_slots_.count(slot) > 0; }
  void changed() { dirty_ = true; }

  std::vector<std::uint8_t> image_;
  std::string file_;
  bool write_protected_ = false;
  bool dirty_ = false;
  bool fat16_ = false;
  std::size_t start_ = 0;  // the partition's first byte
  std::size_t bytes_per_sector_ = 512, sectors_per_cluster_ = 1, cluster_bytes_ = 512;
  std::size_t fat_offset_ = 0, fat_bytes_ = 0, fats_ = 2;
  std::size_t root_offset_ = 0, root_entries_ = 0, data_offset_ = 0;
  std::uint32_t max_cluster_ = 0;   // the last cluster the disk has
  std::multiset<Slot> open_slots_;  // the entries of the files open now
};

}  // namespace kitpc
