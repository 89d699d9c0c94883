// make_disk_image DIR IMAGE: a blank 1.44 MB floppy image holding the
// files and directories of DIR, with their dates, and the volume label of
// DIR/.volume. The demo distribution's disks are made as images with it.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dos/dos_time.h"
#include "dos/fat_format.h"
#include "dos/fat_image.h"

namespace fs = std::filesystem;
using namespace kitpc;

namespace {

// Builds a floppy image in memory from a directory: main reads the label, formats a blank disk,
// lets copy_tree fill it recursively and only then writes the bytes to IMAGE. A failure on the way
// ends the program in fail with status 1, so a tree that does not fit leaves an existing image
// file untouched.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_disk_image: %s\n", what.c_str());
  std::exit(1);
}

void copy_tree(FatImageDisk& disk, const fs::path& dir, const DiskPath& at) {
  std::vector<fs::path> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) entries.push_back(e.path());
  // The iterator's order is unspecified; sorting gives the same directory order on each run.
  std::sort(entries.begin(), entries.end());
  for (const fs::path& p : entries) {
    const std::string name = p.filename().string();
    // Leaves out .volume, which holds the label and is no file of the disk.
    if (name.starts_with(".")) continue;
    DiskPath path = at;
    path.push_back(name);
    if (fs::is_directory(p)) {
      if (disk.make_directory(path) != dos_ok) fail("cannot make " + p.string());
      copy_tree(disk, p, path);
      continue;
    }
    std::ifstream in(p, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::unique_ptr<DiskFile> file;
    std::size_t done = 0;
    // Success needs both dos_ok and the full count, so a short write counts as a full disk.
    if (disk.create(path, 0, file) != dos_ok || file->write(bytes.data(), bytes.size(), done) != dos_ok ||
        done != bytes.size())
      fail("no room for " + p.string());
    struct stat st {};
    std::uint16_t date = 0, time = 0;
    // If stat fails, date and time stay 0.
    if (::stat(p.c_str(), &st) == 0) dos_date_time(st.st_mtime, date, time);
    file->set_date_time(date, time);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: make_disk_image DIR IMAGE");
  const fs::path dir = argv[1], image = argv[2];
  std::string label;
  if (std::ifstream volume(dir / ".volume"); volume) {
    std::getline(volume, label);
    // A FAT label has 11 characters at most; a rejected one becomes empty.
    label = volume_label(label.substr(0, 11)).value_or("");
  }
  auto disk = std::make_shared<FatImageDisk>(blank_floppy(1440, label, 0x4B495444), "", false);
  copy_tree(*disk, dir, {});
  const std::span<const std::uint8_t> bytes = disk->bytes();
  std::ofstream out(image, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write " + image.string());
  return 0;
}
