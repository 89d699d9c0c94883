// Fuzz target: the FAT image disk over any bytes. The input is an image's
// beginning (its boot sector, FATs and root directory); the rest, up to the
// size its boot sector gives (at most 2.88 MB), is zeros. Nothing may crash,
// hang or touch a byte outside the image: an image that is no disk is one
// DiskImageError, and every directory, file and write on the others ends in
// a result or a DOS error.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "dos/fat_image.h"

namespace {

using namespace kitpc;

constexpr std::size_t largest = 2880 * 1024;

std::size_t image_size(const std::uint8_t* data, std::size_t size) {
  if (size < 35) return size;  // the total sector count's bytes run to offset 34
  const std::size_t sector = data[11] | data[12] << 8;
  const std::size_t sectors =
      (data[19] | data[20] << 8) ? (data[19] | data[20] << 8) : (data[32] | data[33] << 8 | data[34] << 16);
  return std::clamp(sector * sectors, size, std::max(size, largest));
}

void walk(FatImageDisk& disk, const DiskPath& dir, int& budget) {
  std::uint32_t index = 0;
  const auto all = [](const DiskEntry&) { return true; };
  for (DiskEntry e; budget-- > 0 && disk.find(dir, index, all, e) == dos_ok;) {
    if (e.name == "." || e.name == "..") continue;
    DiskPath path = dir;
    path.push_back(e.name);
    std::optional<DiskEntry> looked;
    disk.lookup(path, looked);
    if (e.attrib & attr_directory) {
      if (path.size() < 8) walk(disk, path, budget);
      continue;
    }
    std::unique_ptr<DiskFile> file;
    if (disk.open(path, 0, file) != dos_ok) continue;
    char buffer[4096];
    for (std::size_t done = 1; done && budget-- > 0;)
      if (file->read(buffer, sizeof buffer, done) != dos_ok) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > largest) return 0;
  std::vector<std::uint8_t> image(image_size(data, size), 0);
  if (size > 0) std::memcpy(image.data(), data, size);  // an empty vector's data() may be null
  std::shared_ptr<FatImageDisk> disk;
  try {
    disk = std::make_shared<FatImageDisk>(std::move(image), "", false);
  } catch (const DiskImageError&) {
    return 0;
  }
  const std::size_t before = disk->bytes().size();
  int budget = 2000;
  disk->label();
  DiskSpace space;
  disk->space(space);
  walk(*disk, {}, budget);
  // Writes on whatever the image holds: a file grown over clusters, a
  // directory made and removed, renames and a delete.
  std::unique_ptr<DiskFile> file;
  if (disk->create({"FUZZ.TXT"}, 0, file) == dos_ok) {
    const std::vector<char> text(3000, 'f');
    std::size_t done = 0;
    file->write(text.data(), text.size(), done);
    std::int64_t at = 0;
    file->seek(100, 0, at);
    file->write(text.data(), 0, done);
    file.reset();
  }
  disk->make_directory({"FZDIR"});
  disk->rename({"FUZZ.TXT"}, {"FZDIR", "MOVED.TXT"}, false);
  disk->remove({"FZDIR", "MOVED.TXT"});
  disk->remove_directory({"FZDIR"});
  walk(*disk, {}, budget);
  if (disk->bytes().size() != before) __builtin_trap();
  return 0;
}
