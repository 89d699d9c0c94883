#include <array>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "base/data_directory.h"
#include "demo_machines.h"

namespace kitpc {

namespace {
namespace fs = std::filesystem;

// In the kit data directory's install/ folder, made on first use and never
// overwritten: the distribution's three disks for A:, three blank work
// disks for B:, and a hard disk for C:.
constexpr std::array distribution_disks = {"dist1", "dist2", "dist3"};
constexpr std::array work_disks = {"work1", "work2", "work3"};
constexpr const char* hard_disk = "hd";

// The directories as --drive lists them; a comma in a name would split it.
std::string disk_set(const fs::path& folder, std::span<const char* const> names) {
  std::string list;
  for (const char* name : names) {
    const fs::path disk = folder / name;
    fs::create_directories(disk);
    const std::string path = disk.string();
    if (path.find(',') != std::string::npos)
      throw std::runtime_error("the kit data directory's path has a comma, which --drive cannot take: " + path);
    list += (list.empty() ? "" : ",") + path;
  }
  return list;
}

// The kit's demo distribution (disk1 to disk3, old15: a hard disk with
// release 1.5 in \ZQ) is copied into an empty or missing disk directory,
// file dates kept. The copy is made beside it and renamed into place once
// whole, so that a first start cut short never leaves a half-filled disk
// that later starts would keep.
void fill_from_demo(const fs::path& demo_folder, const fs::path& disk, const char* demo_name) {
  if (fs::exists(disk) && !fs::is_empty(disk)) return;
  const fs::path demo = demo_folder / demo_name;
  fs::path part = disk;
  part += ".part";
  fs::remove_all(part);
  fs::create_directories(part);
  fs::copy(demo, part, fs::copy_options::recursive);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(part))
    if (e.is_regular_file()) fs::last_write_time(e.path(), fs::last_write_time(demo / fs::relative(e.path(), part)));
  fs::rename(part, disk);  // replaces a missing or empty directory in one step
}

}  // namespace

DemoOptions installer_demo_machine() {
  const fs::path demo_folder = kit_share_directory() / "demo" / "install";
  const fs::path folder = kit_data_directory() / "install";
  for (std::size_t i = 0; i < distribution_disks.size(); ++i)
    fill_from_demo(demo_folder, folder / distribution_disks[i], ("disk" + std::to_string(i + 1)).c_str());
  fill_from_demo(demo_folder, folder / hard_disk, "old15");
  const std::array hard_disk_name = {hard_disk};
  const fs::path stand_ins = kit_programs_directory() / "demo";
  return {{"drive", "A=" + disk_set(folder, distribution_disks)},
          {"drive", "B=" + disk_set(folder, work_disks)},
          {"drive", "C=" + disk_set(folder, hard_disk_name)},
          {"exec", "UNPACK.COM=" + (stand_ins / "unpack").string()},
          {"exec", "WHELP.COM=" + (stand_ins / "whelp").string()},
          {"exec", "CFGMOVER.EXE=" + (stand_ins / "cfgmover").string()}};
}

}  // namespace kitpc
