/*
 * Serves DOS file calls out of a FAT12 or FAT16 image held in one byte vector. The constructor
 * turns the boot sector's fields into byte offsets; after that a path is walked by directory and
 * entry to a Slot, the byte offset of a 32-byte entry, and file data is reached through the FAT
 * with chain and cluster_offset. Slots and raw pointers stay good because image_ keeps its size
 * once the disk is built. Changes are made in memory and marked with changed; flush then saves the
 * image. An open File holds a shared pointer to the disk and lists its slot in open_slots_, which
 * is how remove and rename know that an entry is in use.
 */
#include "dos/fat_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "dos/dos_time.h"

namespace kitpc {

namespace {

constexpr std::size_t entry_bytes = 32;
constexpr std::uint8_t deleted = 0xE5;
constexpr std::uint8_t long_name = 0x0F;  // the attributes of a long name's piece
// The largest image read into memory: a FAT16 disk of 32 KB clusters holds 2 GB,
// more than a DOS machine of the kit's ever had.
constexpr std::size_t max_image_bytes = std::size_t{512} << 20;

std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t get32(const std::uint8_t* p) { return get16(p) | static_cast<std::uint32_t>(get16(p + 2)) << 16; }
// Only the low 16 bits of `v` are stored; put32 and set_fat pass wider values and rely on the cut.
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
bool power_of_two(std::size_t v) { return v && !(v & (v - 1)); }

// The 11 bytes a DOS name is kept in: the name padded to 8, the extension to 3.
std::array<std::uint8_t, 11> stored_name(const std::string& name) {
  std::array<std::uint8_t, 11> out;
  out.fill(' ');
  // These two would be split at their dot by the code below, so they are copied as they are.
  if (name == "." || name == "..") {
    std::memcpy(out.data(), name.data(), name.size());
    return out;
  }
  // The split is at the first dot: "README.TXT" becomes "README", two blanks and "TXT". Longer
  // parts are cut to 8 and 3 characters, and the case is left as given.
  const std::size_t dot = name.find('.');
  const std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::memcpy(out.data(), base.data(), std::min<std::size_t>(base.size(), 8));
  std::memcpy(out.data() + 8, ext.data(), std::min<std::size_t>(ext.size(), 3));
  // A first byte of E5h would mark the entry as deleted; entry_name turns 05h back.
  if (out[0] == deleted) out[0] = 0x05;  // the first byte E5h is kept as 05h
  return out;
}

// Whether the boot sector at `p` describes a FAT disk.
bool looks_like_boot_sector(const std::uint8_t* p) {
  const std::size_t bps = get16(p + 11);
  // A boot sector starts with a jump, EBh or E9h. The power-of-two tests also refuse zero, so the
  // constructor can divide by the sector and cluster sizes.
  return (p[0] == 0xEB || p[0] == 0xE9) && power_of_two(bps) && bps >= 512 && bps <= 4096 && power_of_two(p[13]) &&
         get16(p + 14) >= 1 && p[16] >= 1;
}

}  // namespace

// An open file: its entry's place, and the position. The size and the
// first cluster are read from the entry each time, so that two opens of
// one file see each other's writes.
class FatImageDisk::File : public DiskFile {
 public:
  File(std::shared_ptr<FatImageDisk> disk, Slot slot) : disk_(std::move(disk)), slot_(slot) {
    disk_->open_slots_.insert(slot_);
  }
  ~File() override {
    // Erasing by iterator takes out one element. Erasing by value would remove the slot for each
    // open of this file, and is_open would then miss the others.
    disk_->open_slots_.erase(disk_->open_slots_.find(slot_));
    disk_->flush();
  }

  DosError read(char* to, std::size_t count, std::size_t& done) override {
    done = 0;
    const std::int64_t size = get32(disk_->at(slot_) + 28);
    if (position_ >= size || count == 0) return dos_ok;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(count, size - position_));
    std::vector<std::uint32_t> clusters;
    // With a damaged chain no data is given at all: the loop stops at once and the read ends as
    // dos_sector_not_found.
    if (!disk_->chain(disk_->first_cluster(slot_), clusters)) clusters.clear();
    const std::size_t cb = disk_->cluster_bytes_;
    while (done < wanted) {
      const std::size_t at = static_cast<std::size_t>(position_) + done;
      if (at / cb >= clusters.size()) break;  // the chain ends before the file
      // Each pass copies up to the end of one cluster, since the next may lie anywhere. With
      // 512-byte clusters, 1000 bytes from position 700 start at byte 188 of the second cluster
      // and go as 324, 512 and 164.
      const std::size_t n = std::min(wanted - done, cb - at % cb);
      std::memcpy(to + done, disk_->image_.data() + disk_->cluster_offset(clusters[at / cb]) + at % cb, n);
      done += n;
    }
    position_ += static_cast<std::int64_t>(done);
    // Reaching the end of the file has already returned dos_ok with nothing done, so nothing done
    // here means that the chain could not supply bytes the size promises.
    return done ? dos_ok : dos_sector_not_found;
  }

  DosError write(const char* from, std::size_t count, std::size_t& done) override {
    done = 0;
    FatImageDisk& d = *disk_;
    std::uint8_t* e = d.at(slot_);
    const std::int64_t size = get32(e + 28);
    // A write of nothing ends the file at the position.
    const std::int64_t end = position_ + static_cast<std::int64_t>(count);
    // The entry keeps the size in 32 bits.
    if (end > 0xFFFFFFFFll) return dos_access_denied;
    std::vector<std::uint32_t> clusters;
    if (!d.chain(d.first_cluster(slot_), clusters)) return dos_sector_not_found;
    const std::int64_t cb = static_cast<std::int64_t>(d.cluster_bytes_);
    // Clusters needed for a number of bytes, rounded up: with 512-byte clusters 600 bytes need 2,
    // and 0 bytes need none.
    const auto whole = [cb](std::int64_t bytes) { return static_cast<std::size_t>((bytes + cb - 1) / cb); };
    // The file grows by as many clusters as the disk has room for.
    while (clusters.size() < whole(end)) {
      const std::uint32_t next = d.allocate();
      if (!next) break;
      // An empty file has no last cluster to link from, so its entry gets the first one. allocate
      // has already marked `next` as the end of the chain.
      if (clusters.empty()) put16(e + 26, next);
      else d.set_fat(clusters.back(), next);
      clusters.push_back(next);
    }
    const std::int64_t room = static_cast<std::int64_t>(clusters.size()) * cb;
    const auto byte = [&](std::int64_t at) -> std::uint8_t& {
      return d
          .image_[d.cluster_offset(clusters[static_cast<std::size_t>(at / cb)]) + static_cast<std::size_t>(at % cb)];
    };
    // Clusters from allocate come cleared, but the rest of the file's old last cluster may still
    // hold earlier data, which must not show up inside the file.
    for (std::int64_t at = size; at < std::min(position_, room); ++at) byte(at) = 0;  // a gap: zeros
    // On a full disk only the part that has room is written. The call still returns dos_ok, and
    // `done` below `count` is what tells the caller. The lower bound of 0 covers a position beyond
    // the room.
    const std::int64_t fits = std::clamp<std::int64_t>(room - position_, 0, static_cast<std::int64_t>(count));
    while (static_cast<std::int64_t>(done) < fits) {
      const std::int64_t at = position_ + static_cast<std::int64_t>(done);
      const std::size_t n = static_cast<std::size_t>(std::min(fits - static_cast<std::int64_t>(done), cb - at % cb));
      std::memcpy(&byte(at), from + done, n);
      done += n;
    }
    const std::int64_t reached = std::min(position_ + static_cast<std::int64_t>(done), room);
    // Writing data can only extend the file, so a write in its middle keeps the old size. A write
    // of nothing sets the size to the position, shorter or longer, as far as there is room.
    const std::int64_t new_size = count ? std::max(size, reached) : reached;
    position_ += static_cast<std::int64_t>(done);
    // The chain holds the file and no more.
    const std::size_t keep = whole(new_size);
    // Applies when the file was cut short: the surplus clusters are freed, and the last one kept
    // becomes the chain's end. A file cut to nothing has first cluster 0, which chain reads as
    // empty.
    if (keep < clusters.size()) {
      d.free_chain(clusters[keep]);
      if (keep == 0) put16(e + 26, 0);
      else d.set_fat(clusters[keep - 1], d.fat16_ ? 0xFFFF : 0xFFF);
    }
    put32(e + 28, static_cast<std::uint32_t>(new_size));
    e[11] |= attr_archive;
    d.stamp(slot_);
    d.changed();
    return dos_ok;
  }

  DosError seek(std::int32_t offset, int origin, std::int64_t& position) override {
    // Origin 0 counts from the start, 1 from the position, and any other value from the end of the
    // file.
    const std::int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : get32(disk_->at(slot_) + 28);
    // A position before the start is refused and the old one kept. One past the end is allowed; a
    // later write fills the gap.
    if (base + offset < 0) return dos_invalid_function;
    position = position_ = base + offset;
    return dos_ok;
  }

  DosError date_time(std::uint16_t& date, std::uint16_t& time) override {
    date = get16(disk_->at(slot_) + 24);
    time = get16(disk_->at(slot_) + 22);
    return dos_ok;
  }

  DosError set_date_time(std::uint16_t date, std::uint16_t time) override {
    put16(disk_->at(slot_) + 24, date);
    put16(disk_->at(slot_) + 22, time);
    disk_->changed();
    return dos_ok;
  }

 private:
  std::shared_ptr<FatImageDisk> disk_;
  Slot slot_;
  std::int64_t position_ = 0;
};

FatImageDisk::FatImageDisk(std::vector<std::uint8_t> image, std::string file, bool write_protected)
    : image_(std::move(image)), file_(std::move(file)), write_protected_(write_protected) {
  // The partition table checks below read up to byte 511 and subtract 512 from the size, so a
  // smaller image has to be refused first.
  if (image_.size() < 512) throw DiskImageError("too small for a disk");
  if (!looks_like_boot_sector(image_.data())) {
    // A jump at the start means a boot sector whose fields are unusable, so no partition table is
    // looked for.
    if (image_[0] == 0xEB || image_[0] == 0xE9) throw DiskImageError("a damaged boot sector");
    // A hard disk: the first FAT partition of the master boot record.
    if (image_[510] != 0x55 || image_[511] != 0xAA) throw DiskImageError("no FAT boot sector");
    // start_ doubles as the "found" mark: 0 means no partition yet. The table gives the start in
    // sectors of 512 bytes, so a partition at sector 63 begins at byte 32256.
    for (int i = 0; i < 4 && !start_; ++i) {
      const std::uint8_t* p = image_.data() + 446 + 16 * i;
      const std::uint8_t type = p[4];
      if (type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0E) start_ = std::size_t{get32(p + 8)} * 512;
    }
    if (!start_) throw DiskImageError("no FAT12 or FAT16 partition");
    if (start_ > image_.size() - 512 || !looks_like_boot_sector(image_.data() + start_))
      throw DiskImageError("no FAT boot sector in its partition");
  }
  const std::uint8_t* b = image_.data() + start_;
  bytes_per_sector_ = get16(b + 11);
  sectors_per_cluster_ = b[13];
  const std::size_t reserved = get16(b + 14);
  fats_ = b[16];
  root_entries_ = get16(b + 17);
  // The 16-bit sector count is 0 when the count is kept in the 32-bit field.
  const std::size_t total = get16(b + 19) ? get16(b + 19) : get32(b + 32);
  const std::size_t fat_sectors = get16(b + 22);
  // FAT32 leaves this 16-bit field at 0 and keeps its FAT size elsewhere.
  if (fat_sectors == 0) throw DiskImageError("a FAT32 disk (the kit reads FAT12 and FAT16)");
  if (root_entries_ == 0) throw DiskImageError("no root directory");
  cluster_bytes_ = bytes_per_sector_ * sectors_per_cluster_;
  fat_offset_ = start_ + reserved * bytes_per_sector_;
  fat_bytes_ = fat_sectors * bytes_per_sector_;
  root_offset_ = fat_offset_ + fats_ * fat_bytes_;
  // The root directory takes up whole sectors. On a usual 1.44 MB floppy its 224 entries fill 14
  // sectors, after 1 reserved sector and two FATs of 9, so the data begins at sector 33, byte
  // 16896.
  data_offset_ =
      root_offset_ + (root_entries_ * entry_bytes + bytes_per_sector_ - 1) / bytes_per_sector_ * bytes_per_sector_;
  const std::size_t end = start_ + total * bytes_per_sector_;
  // These two checks put the FATs, the root directory and the data inside the image, in that
  // order. The accessors that index image_ later do no bounds checks of their own and depend on
  // this.
  if (end > image_.size()) throw DiskImageError("shorter than its boot sector says");
  if (data_offset_ >= end) throw DiskImageError("no room for data in its boot sector's layout");
  const std::size_t clusters = (end - data_offset_) / cluster_bytes_;
  if (clusters >= 65525) throw DiskImageError("a FAT32 disk (the kit reads FAT12 and FAT16)");
  // The number of clusters alone decides the kind of FAT; the type in the partition table is not
  // consulted for it.
  fat16_ = clusters >= 4085;
  // The FAT must hold an entry for each cluster.
  const std::size_t fat_entries = fat16_ ? fat_bytes_ / 2 : fat_bytes_ * 2 / 3;
  if (fat_entries < 3) throw DiskImageError("its FAT is too small");
  // Cluster numbers start at 2, so the last one is the count plus 1: 2847 clusters end at 2848. A
  // FAT too short for them lowers the limit, which keeps fat and set_fat inside the table.
  max_cluster_ = static_cast<std::uint32_t>(std::min(clusters + 1, fat_entries - 1));
}

std::shared_ptr<FatImageDisk> FatImageDisk::open_file(const std::string& path, std::string& error) {
  std::error_code ec;
  std::string real = std::filesystem::canonical(path, ec).string();  // a link's target is the image renamed over
  if (ec) {
    error = ec.message();
    return nullptr;
  }
  bool protect = false;
  int fd = ::open(real.c_str(), O_RDWR | O_CLOEXEC);
  // Only a refusal of write access is worth a second try for reading; other errors, such as a
  // missing file, are reported.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    protect = true;
    fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // The checks below use the descriptor that is read from, so they describe the opened file even
  // if the path is replaced meanwhile.
  const HostFd image(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a disk image";
    return nullptr;
  }
  if (static_cast<std::size_t>(st.st_size) > max_image_bytes) {
    error = "a disk image larger than 512 MB";
    return nullptr;
  }
  // The write bits are the write-protect tab (for root too), and renaming
  // over the file needs its directory writable.
  if (!(st.st_mode & 0222)) protect = true;
  const std::string dir = std::filesystem::path(real).parent_path().string();
  if (!protect && ::access(dir.c_str(), W_OK) != 0) protect = true;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means that the file has shrunk since fstat; without this exit the loop
    // would not end.
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "cut short while it was read";
      return nullptr;
    }
    done += static_cast<std::size_t>(n);
  }
  try {
    return std::make_shared<FatImageDisk>(std::move(bytes), real, protect);
  } catch (const DiskImageError& e) {
    error = std::string("not a FAT disk image: ") + e.what();
    return nullptr;
  }
}

FatImageDisk::~FatImageDisk() { flush(); }

DosError FatImageDisk::flush() {
  // A disk without a file, or a write-protected one, reports success and saves nothing.
  if (!dirty_ || file_.empty() || write_protected_) return dos_ok;
  // Written whole beside the image, then renamed over it in one step.
  const std::filesystem::path target(file_);
  // The temporary file is in the image's own directory because a rename replaces a file in one
  // step only within one file system. mkstemp fills in the X's in place.
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return dos_access_denied;
  const HostFd out(fd);
  struct stat st {};
  // mkstemp makes the file readable and writable by its owner alone, so the image's own mode is
  // carried over before the rename.
  if (::stat(file_.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  bool ok = true;
  for (std::size_t done = 0; ok && done < image_.size();) {
    const ssize_t n = ::write(fd, image_.data() + done, image_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  if (!ok || ::rename(temp.c_str(), file_.c_str()) != 0) {
    ::unlink(temp.c_str());
    return dos_access_denied;
  }
  // Reached only after the rename: after a failure the disk stays dirty and the next flush tries
  // again.
  dirty_ = false;
  return dos_ok;
}

std::string FatImageDisk::name() const { return std::filesystem::path(file_).filename().string(); }

std::uint32_t FatImageDisk::fat(std::uint32_t cluster) const {
  const std::uint8_t* f = image_.data() + fat_offset_;
  // Only the first copy of the FAT is read; set_fat keeps the others in step.
  if (fat16_) return get16(f + 2 * cluster);
  // Two 12-bit entries share three bytes. Cluster 2 starts at byte 3 and takes the low 12 bits of
  // the pair there; cluster 3 starts at byte 4 and takes the high 12.
  const std::uint16_t pair = get16(f + cluster * 3 / 2);
  return cluster & 1 ? pair >> 4 : pair & 0xFFF;
}

void FatImageDisk::set_fat(std::uint32_t cluster, std::uint32_t value) {
  for (std::size_t copy = 0; copy < fats_; ++copy) {
    std::uint8_t* f = image_.data() + fat_offset_ + copy * fat_bytes_;
    if (fat16_) {
      put16(f + 2 * cluster, value);
    } else {
      std::uint8_t* p = f + cluster * 3 / 2;
      const std::uint16_t pair = get16(p);
      // The four bits that belong to the neighbouring entry are kept: the low ones for an odd
      // cluster, the high ones for an even one.
      put16(p, cluster & 1 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0xFFF));
    }
  }
}

bool FatImageDisk::chain(std::uint32_t first, std::vector<std::uint32_t>& out) const {
  out.clear();
  // First cluster 0 is a file without data, which is a sound, empty chain.
  if (first == 0) return true;
  for (std::uint32_t c = first;;) {
    // The disk has max_cluster_ - 1 clusters, so a chain that gets this long must have repeated
    // one. On failure `out` keeps the clusters met so far, which slots and free_chain make use of.
    if (!valid_cluster(c) || out.size() >= max_cluster_) return false;  // off the disk, or a loop
    out.push_back(c);
    const std::uint32_t next = fat(c);
    if (chain_end(next)) return true;
    c = next;
  }
}

std::size_t FatImageDisk::cluster_offset(std::uint32_t cluster) const {
  return data_offset_ + (cluster - 2) * cluster_bytes_;
}

bool FatImageDisk::slots(Directory dir, std::vector<Slot>& out) const {
  out.clear();
  if (dir.cluster == 0) {
    // The root has a fixed number of slots in one piece and no chain in the FAT.
    for (std::size_t i = 0; i < root_entries_; ++i) out.push_back(root_offset_ + i * entry_bytes);
    return true;
  }
  std::vector<std::uint32_t> clusters;
  const bool whole = chain(dir.cluster, clusters);
  for (const std::uint32_t c : clusters)
    for (std::size_t i = 0; i < cluster_bytes_ / entry_bytes; ++i) out.push_back(cluster_offset(c) + i * entry_bytes);
  return whole;
}

// A first byte of 0 marks the end of the directory's entries, so the callers that list a directory
// test for it themselves and stop there.
bool FatImageDisk::in_use(const std::uint8_t* e) { return e[0] != 0 && e[0] != deleted && e[11] != long_name; }

std::string FatImageDisk::entry_name(const std::uint8_t* e) {
  std::string base(reinterpret_cast<const char*>(e), 8), ext(reinterpret_cast<const char*>(e + 8), 3);
  if (base[0] == 0x05) base[0] = static_cast<char>(deleted);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

std::uint32_t FatImageDisk::first_cluster(Slot slot) const { return get16(at(slot) + 26); }

DiskEntry FatImageDisk::entry_of(Slot slot) const {
  const std::uint8_t* e = at(slot);
  DiskEntry out{entry_name(e), static_cast<std::uint8_t>(e[11] & 0x3F), 0, get16(e + 24), get16(e + 22)};
  // A directory's size is given as 0, whatever its entry holds.
  if (!(out.attrib & attr_directory)) out.size = get32(e + 28);
  return out;
}

std::optional<FatImageDisk::Slot> FatImageDisk::find_slot(Directory dir, const std::string& name) const {
  std::vector<Slot> all;
  slots(dir, all);
  for (const Slot s : all) {
    const std::uint8_t* e = at(s);
    if (e[0] == 0) break;
    // Volume labels are passed over, so a file may share the label's name. Names are compared byte
    // for byte, so `name` must be in the case the disk keeps.
    if (in_use(e) && !(e[11] & attr_label) && entry_name(e) == name) return s;
  }
  return std::nullopt;
}

DosError FatImageDisk::directory(const DiskPath& path, Directory& out) const {
  out = Directory{};
  for (const std::string& part : path) {
    const std::optional<Slot> s = find_slot(out, part);
    if (!s || !(at(*s)[11] & attr_directory)) return dos_path_not_found;
    out.cluster = first_cluster(*s);
    // First cluster 0 would otherwise be taken for the root directory in the next step.
    if (!valid_cluster(out.cluster)) return dos_path_not_found;  // a damaged entry
  }
  return dos_ok;
}

DosError FatImageDisk::entry(const DiskPath& path, Directory& parent, std::optional<Slot>& slot) const {
  slot.reset();
  // `path` must have at least one part; lookup answers for the root before it comes here. A
  // missing last part is no error: it leaves `slot` empty, and only a missing directory on the way
  // gives dos_path_not_found.
  if (const DosError e = directory(DiskPath(path.begin(), path.end() - 1), parent)) return e;
  slot = find_slot(parent, path.back());
  return dos_ok;
}

DosError FatImageDisk::lookup(const DiskPath& path, std::optional<DiskEntry>& out) {
  out.reset();
  if (path.empty()) {
    out = DiskEntry{"", attr_directory, 0, 0, 0};
    return dos_ok;
  }
  Directory parent;
  std::optional<Slot> slot;
  if (const DosError e = entry(path, parent, slot)) return e;
  if (slot) out = entry_of(*slot);
  return dos_ok;
}

DosError FatImageDisk::find(const DiskPath& dir_path, std::uint32_t& index,
                            const std::function<bool(const DiskEntry&)>& wanted, DiskEntry& found) {
  Directory dir;
  // A search in a directory that does not exist ends like one without matches.
  if (directory(dir_path, dir) != dos_ok) return dos_no_more_files;
  std::vector<Slot> all;
  slots(dir, all);
  // `index` is the slot to go on from. The caller passes it back unchanged, and it is left just
  // past the entry found, so the next call does not give that entry again.
  for (; index < all.size(); ++index) {
    const std::uint8_t* e = at(all[index]);
    if (e[0] == 0) break;
    if (!in_use(e) || (e[11] & attr_label)) continue;
    const DiskEntry entry = entry_of(all[index]);
    if (!wanted(entry)) continue;
    found = entry;
    ++index;
    return dos_ok;
  }
  return dos_no_more_files;
}

DosError FatImageDisk::open(const DiskPath& path, int access, std::unique_ptr<DiskFile>& file) {
  Directory parent;
  std::optional<Slot> slot;
  if (const DosError e = entry(path, parent, slot)) return e;
  if (!slot) return dos_file_not_found;
  if ((at(*slot)[11] & attr_directory) || (access != 0 && (at(*slot)[11] & attr_readonly))) return dos_access_denied;
  file = std::make_unique<File>(shared_from_this(), *slot);
  return dos_ok;
}

DosError FatImageDisk::create(const DiskPath& path, std::uint8_t attrib, std::unique_ptr<DiskFile>& file) {
  Directory parent;
  std::optional<Slot> slot;
  if (const DosError e = entry(path, parent, slot)) return e;
  // The caller can choose only these three attributes; a directory or label bit in `attrib` is
  // dropped.
  const std::uint8_t kept =
      static_cast<std::uint8_t>(attr_archive | (attrib & (attr_readonly | attr_hidden | attr_system)));
  if (slot) {  // emptied
    // The chain has to be freed before the entry's first cluster is cleared, as that is the only
    // way to find it. Files already open on this entry see the size 0 at their next read.
    free_chain(first_cluster(*slot));
    put16(at(*slot) + 26, 0);
    put32(at(*slot) + 28, 0);
    at(*slot)[11] = kept;
    stamp(*slot);
  } else {
    Slot made;
    if (const DosError e = make_entry(parent, path.back(), kept, 0, made)) return e;
    slot = made;
  }
  changed();
  // There is no flush here: the new file's closing does it.
  file = std::make_unique<File>(shared_from_this(), *slot);
  return dos_ok;
}

DosError FatImageDisk::remove(const DiskPath& path) {
  Directory parent;
  std::optional<Slot> slot;
  if (const DosError e = entry(path, parent, slot)) return e;
  if (!slot) return dos_file_not_found;
  if (is_open(*slot)) return dos_access_denied;  // its clusters are still in use
  free_chain(first_cluster(*slot));
  drop(parent, *slot);
  changed();
  return flush();
}

DosError FatImageDisk::rename(const DiskPath& from, const DiskPath& to, bool replace) {
  Directory from_dir, to_dir;
  std::optional<Slot> source, target;
  if (const DosError e = entry(from, from_dir, source)) return e;
  if (const DosError e = entry(to, to_dir, target)) return e;
  if (!source) return dos_file_not_found;
  // The target's clusters are about to be freed, so it must be neither open nor the source itself.
  if (target && (!replace || is_open(*target) || *target == *source)) return dos_access_denied;
  const bool same_dir = from_dir.cluster == to_dir.cluster;
  // An open File remembers its slot, which would no longer be this file's entry after a move.
  // Within one directory the entry stays in its slot, so an open file may be renamed there.
  if (!same_dir && is_open(*source)) return dos_access_denied;  // its entry would move
  Slot place = *source;
  if (target) {
    free_chain(first_cluster(*target));
    drop(to_dir, *target);
  }
  if (!same_dir) {
    // When a target was replaced, its dropped slot is free by now, so this search does not need to
    // grow the directory.
    if (const DosError e = free_slot(to_dir, place)) return e;
    std::memcpy(at(place), at(*source), entry_bytes);
  }
  // The long name no longer fits the new short name.
  const std::array<std::uint8_t, entry_bytes> moved = [&] {
    std::array<std::uint8_t, entry_bytes> copy;
    std::memcpy(copy.data(), at(place), entry_bytes);
    return copy;
  }();
  drop(from_dir, *source);
  std::memcpy(at(place), moved.data(), entry_bytes);
  const std::array<std::uint8_t, 11> name = stored_name(to.back());
  std::memcpy(at(place), name.data(), name.size());
  changed();
  return flush();
}

DosError FatImageDisk::make_directory(const DiskPath& path) {
  Directory parent;
  std::optional<Slot> slot;
  if (const DosError e = entry(path, parent, slot)) return e;
  if (slot) return dos_access_denied;
  const std::uint32_t cluster = allocate();
  if (!cluster) return dos_access_denied;
  Slot made;
  if (const DosError e = make_entry(parent, path.back(), attr_directory, cluster, made)) {
    // The cluster was taken before the entry was made, so it has to be given back when the parent
    // has no room.
    free_chain(cluster);
    return e;
  }
  // A subdirectory begins with . (itself) and .. (its parent, 0 the root).
  std::uint8_t* dot = image_.data() + cluster_offset(cluster);
  // Copying the new entry gives both the directory attribute, the date and this directory's first
  // cluster; only the names, and the cluster of "..", are then changed. allocate cleared the
  // cluster, so the slot after them reads as the end.
  std::memcpy(dot, at(made), entry_bytes);
  std::memcpy(dot + entry_bytes, at(made), entry_bytes);
  const std::array<std::uint8_t, 11> self = stored_name("."), up = stored_name("..");
  std::memcpy(dot, self.data(), 11);
  std::memcpy(dot + entry_bytes, up.data(), 11);
  put16(dot + entry_bytes + 26, parent.cluster);
  changed();
  return flush();
}

DosError FatImageDisk::remove_directory(const DiskPath& path) {
  Directory parent;
  std::optional<Slot> slot;
  if (const DosError e = entry(path, parent, slot)) return e;
  if (!slot) return dos_path_not_found;
  std::vector<Slot> inside;
  // A damaged first cluster of 0 would list the root here, and the root's files would make the
  // directory look full.
  if (valid_cluster(first_cluster(*slot))) slots(Directory{first_cluster(*slot)}, inside);
  for (const Slot s : inside) {
    const std::uint8_t* e = at(s);
    if (e[0] == 0) break;
    const std::string n = entry_name(e);
    if (in_use(e) && n != "." && n != "..") return dos_access_denied;  // not empty
  }
  free_chain(first_cluster(*slot));
  drop(parent, *slot);
  changed();
  return flush();
}

DosError FatImageDisk::set_attributes(const DiskPath& path, std::uint8_t attrib) {
  Directory parent;
  std::optional<Slot> slot;
  if (const DosError e = entry(path, parent, slot)) return e;
  if (!slot) return dos_file_not_found;
  std::uint8_t& kept = at(*slot)[11];
  // Whether an entry is a directory cannot be changed by the caller; the other attributes are
  // replaced as a whole.
  kept = static_cast<std::uint8_t>((kept & attr_directory) |
                                   (attrib & (attr_readonly | attr_hidden | attr_system | attr_archive)));
  changed();
  return flush();
}

DosError FatImageDisk::space(DiskSpace& out) {
  // Clusters are numbered from 2 to max_cluster_, so the disk has max_cluster_ - 1 of them: 2847
  // when the last is 2848.
  out = DiskSpace{static_cast<std::int64_t>(sectors_per_cluster_), static_cast<std::int64_t>(bytes_per_sector_),
                  free_clusters(), static_cast<std::int64_t>(max_cluster_) - 1};
  return dos_ok;
}

std::optional<DiskEntry> FatImageDisk::label() {
  for (std::size_t i = 0; i < root_entries_; ++i) {
    const std::uint8_t* e = at(root_offset_ + i * entry_bytes);
    if (e[0] == 0) break;
    // The pieces of long names carry the label bit too; in_use rules them out first.
    if (!in_use(e) || !(e[11] & attr_label)) continue;
    // A label uses all 11 bytes as one text, so no dot is put in as entry_name would do.
    std::string name(reinterpret_cast<const char*>(e), 11);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return DiskEntry{name, attr_label, 0, get16(e + 24), get16(e + 22)};
  }
  return std::nullopt;
}

std::int64_t FatImageDisk::free_clusters() const {
  std::int64_t free = 0;
  for (std::uint32_t c = 2; c <= max_cluster_; ++c) free += fat(c) == 0;
  return free;
}

std::uint32_t FatImageDisk::allocate() {
  for (std::uint32_t c = 2; c <= max_cluster_; ++c) {
    if (fat(c) != 0) continue;
    // Marking the cluster at once keeps the next allocate from handing it out again. Until the
    // caller links it to a chain or an entry, nothing else refers to it.
    set_fat(c, fat16_ ? 0xFFFF : 0xFFF);
    std::memset(image_.data() + cluster_offset(c), 0, cluster_bytes_);
    return c;
  }
  return 0;
}

void FatImageDisk::free_chain(std::uint32_t first) {
  std::vector<std::uint32_t> clusters;
  // The whole chain is collected before any entry is cleared, since clearing one loses the link to
  // the next. First cluster 0 frees nothing.
  chain(first, clusters);  // a damaged chain is freed as far as it goes
  for (const std::uint32_t c : clusters) set_fat(c, 0);
}

DosError FatImageDisk::free_slot(Directory dir, Slot& out) {
  std::vector<Slot> all;
  const bool whole = slots(dir, all);
  for (const Slot s : all)
    if (at(s)[0] == 0 || at(s)[0] == deleted) {
      out = s;
      return dos_ok;
    }
  // A damaged chain has no known last cluster to link a new one to, so such a directory is not
  // grown either.
  if (dir.cluster == 0 || !whole) return dos_access_denied;  // the root has no more room
  const std::uint32_t grown = allocate();
  if (!grown) return dos_access_denied;
  std::vector<std::uint32_t> clusters;
  chain(dir.cluster, clusters);
  // The chain is sound and starts at a cluster other than 0, so it has a last element. The new
  // cluster is all zeros: its first slot is free and the ones after it read as the end.
  set_fat(clusters.back(), grown);
  out = cluster_offset(grown);
  return dos_ok;
}

void FatImageDisk::drop(Directory dir, Slot slot) {
  std::vector<Slot> all;
  slots(dir, all);
  const auto at_slot = std::find(all.begin(), all.end(), slot);
  if (at_slot == all.end()) return;
  at(slot)[0] = deleted;
  // A long name's pieces stand just before their short entry. Going back through the directory's
  // list, not the image's bytes, also finds pieces in an earlier cluster that lies elsewhere. The
  // first slot that is no live piece ends the walk.
  for (auto piece = at_slot; piece != all.begin();) {
    --piece;
    std::uint8_t* e = at(*piece);
    if (e[0] == 0 || e[0] == deleted || e[11] != long_name) break;
    e[0] = deleted;
  }
}

DosError FatImageDisk::make_entry(Directory dir, const std::string& name, std::uint8_t attrib, std::uint32_t cluster,
                                  Slot& out) {
  if (const DosError e = free_slot(dir, out)) return e;
  std::uint8_t* e = at(out);
  // A reused slot still holds the deleted entry's fields, such as its size and first cluster,
  // which must not pass to the new file.
  std::memset(e, 0, entry_bytes);
  const std::array<std::uint8_t, 11> stored = stored_name(name);
  std::memcpy(e, stored.data(), stored.size());
  e[11] = attrib;
  put16(e + 26, cluster);
  stamp(out);
  return dos_ok;
}

// Sets the entry's date and time to now but does not mark the disk as changed; the callers see to
// that.
void FatImageDisk::stamp(Slot slot) {
  std::uint16_t date = 0, time = 0;
  dos_date_time(std::time(nullptr), date, time);
  put16(at(slot) + 24, date);
  put16(at(slot) + 22, time);
}

}  // namespace kitpc
