/*
 * Builds the image of an empty FAT12 floppy in memory and reads the size and label a user may give
 * for it. One table of geometries drives both the sizes accepted and the layout written. The image
 * holds the boot sector, two copies of the FAT, the root directory and then the data area, in that
 * order, so each position follows from the table's sector counts.
 */
#include "dos/fat_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "dos/dos_time.h"

namespace kitpc {

namespace {

// The boot sector's figures of each size, as the PC's drives format them.
struct Geometry {
  int kb;
  std::uint8_t sectors_per_cluster;
  std::uint16_t root_entries;
  std::uint8_t media;
  // The sectors of one FAT copy, not of both.
  std::uint16_t fat_sectors, sectors_per_track, heads;
};
// clang-format off
constexpr Geometry geometries[] = {
    {160, 1, 64, 0xFE, 1, 8, 1},   {180, 1, 64, 0xFC, 2, 9, 1},     {320, 2, 112, 0xFF, 1, 8, 2},
    {360, 2, 112, 0xFD, 2, 9, 2},  {720, 2, 112, 0xF9, 3, 9, 2},    {1200, 1, 224, 0xF9, 7, 15, 2},
    {1440, 1, 224, 0xF0, 9, 18, 2}, {2880, 2, 240, 0xF0, 9, 36, 2},
};
// clang-format on

void put16(std::uint8_t* p, unsigned v) {
  // Low byte first, as FAT stores its words; going byte by byte also suits fields at odd offsets.
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

const std::vector<int>& floppy_sizes() {
  static const std::vector<int> sizes = [] {
    std::vector<int> out;
    for (const Geometry& g : geometries) out.push_back(g.kb);
    return out;
  }();
  return sizes;
}

std::optional<int> parse_floppy_size(std::string_view text) {
  std::string t(text);
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (t.ends_with("KB") || t.ends_with("MB")) t.pop_back();
  // Stays 0 when no megabyte form matches; 0 is not in the table, so the last check refuses it.
  int kb = 0;
  if (t.ends_with("M")) {
    t.pop_back();
    for (const Geometry& g : geometries) {
      // 1.44M is 1440 KB, as the drives were sold, 1.2M 1200 KB.
      const std::string mb = std::to_string(g.kb / 1000) + "." + std::to_string(g.kb % 1000 / 10);
      std::string trimmed = mb;
      while (trimmed.ends_with("0")) trimmed.pop_back();
      // 1200 KB gives "1.20" and, trimmed, "1.2"; both are accepted. Sizes under 1000 KB have no
      // megabyte form.
      if (g.kb >= 1000 && (t == mb || t == trimmed)) kb = g.kb;
    }
  } else {
    if (t.ends_with("K")) t.pop_back();
    // Five digits at most keep stoi within the range of an int.
    if (t.empty() || t.size() > 5 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      return std::nullopt;
    kb = std::stoi(t);
  }
  const std::vector<int>& sizes = floppy_sizes();
  if (std::find(sizes.begin(), sizes.end(), kb) == sizes.end()) return std::nullopt;
  return kb;
}

std::optional<std::string> volume_label(std::string_view text) {
  if (text.empty() || text.size() > 11) return std::nullopt;
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    // The range check must come first: strchr would find a zero byte at the end of its list.
    if (u < 0x20 || u >= 0x7F || std::strchr("\"*+,./:;<=>?[\\]|", u)) return std::nullopt;
    out += static_cast<char>(u);
  }
  if (out.front() == ' ') return std::nullopt;
  return out;
}

std::vector<std::uint8_t> blank_floppy(int kb, const std::string& label, std::uint32_t serial) {
  const Geometry* g =
      std::find_if(std::begin(geometries), std::end(geometries), [kb](const Geometry& x) { return x.kb == kb; });
  // An unknown size falls back to the 1440 KB entry, found by its position, so a row added before
  // it shifts this index.
  if (g == std::end(geometries)) g = &geometries[6];
  constexpr std::size_t sector = 512;
  const std::size_t total = static_cast<std::size_t>(g->kb) * 1024 / sector;
  // Zeros already mean free clusters in the FAT and unused entries in the root directory, so just
  // the exceptions are written below.
  std::vector<std::uint8_t> image(total * sector, 0);
  std::uint8_t* b = image.data();
  // A jump over the BPB to code that hands the boot back to the BIOS (INT 18h).
  b[0] = 0xEB;
  // The jump counts from offset 2, so 0x3C leads to offset 62, where the INT 18h bytes are placed.
  b[1] = 0x3C;
  b[2] = 0x90;
  std::memcpy(b + 3, "KITPC1.0", 8);
  put16(b + 11, sector);
  b[13] = g->sectors_per_cluster;
  put16(b + 14, 1);  // reserved: the boot sector
  b[16] = 2;         // FATs
  put16(b + 17, g->root_entries);
  // The largest size, 2880 KB, has 5760 sectors, which fits this 16-bit field.
  put16(b + 19, static_cast<unsigned>(total));
  b[21] = g->media;
  put16(b + 22, g->fat_sectors);
  put16(b + 24, g->sectors_per_track);
  put16(b + 26, g->heads);
  b[38] = 0x29;  // the extended BPB follows
  put16(b + 39, serial & 0xFFFF);
  put16(b + 41, serial >> 16);
  std::string padded = label.empty() ? "NO NAME" : label;
  padded.resize(11, ' ');
  std::memcpy(b + 43, padded.data(), 11);
  std::memcpy(b + 54, "FAT12   ", 8);
  b[62] = 0xCD;
  b[63] = 0x18;
  b[510] = 0x55;
  b[511] = 0xAA;
  for (int copy = 0; copy < 2; ++copy) {
    std::uint8_t* fat = b + sector * (1 + static_cast<std::size_t>(copy) * g->fat_sectors);
    // The first two 12-bit entries are reserved and fill these three bytes; data clusters are
    // numbered from 2.
    fat[0] = g->media;
    fat[1] = 0xFF;
    fat[2] = 0xFF;
  }
  if (!label.empty()) {
    // The root directory follows both FATs: on a 1440 KB disk that is sector 1 + 2 * 9 = 19.
    std::uint8_t* entry = b + sector * (1 + 2 * static_cast<std::size_t>(g->fat_sectors));
    std::memcpy(entry, padded.data(), 11);
    // This attribute marks the entry as the volume label, not a file.
    entry[11] = 0x08;
    std::uint16_t date = 0, time = 0;
    dos_date_time(std::time(nullptr), date, time);
    put16(entry + 22, time);
    put16(entry + 24, date);
  }
  return image;
}

}  // namespace kitpc
