// The compiler package's installer as `kit` lists it: family, summary, help,
// and the machine it runs on when the user names no drive.
#include "catalogue/catalogue.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/data_directory.h"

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

// The build's demo distribution (disk1 to disk3, old15: a hard disk with
// release 1.5 in \ZQ) is copied into an empty or missing disk directory,
// file dates kept. The copy is made beside it and renamed into place once
// whole, so that a first start cut short never leaves a half-filled disk
// that later starts would keep.
void fill_from_demo(const fs::path& disk, const char* demo_name) {
  if (fs::exists(disk) && !fs::is_empty(disk)) return;
  const fs::path demo = fs::path(KIT_INSTALL_DEMO_DIR) / demo_name;
  fs::path part = disk;
  part += ".part";
  fs::remove_all(part);
  fs::create_directories(part);
  fs::copy(demo, part, fs::copy_options::recursive);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(part))
    if (e.is_regular_file()) fs::last_write_time(e.path(), fs::last_write_time(demo / fs::relative(e.path(), part)));
  fs::rename(part, disk);  // replaces a missing or empty directory in one step
}

std::vector<std::pair<std::string, std::string>> installer_demo() {
  const fs::path folder = kit_data_directory() / "install";
  for (std::size_t i = 0; i < distribution_disks.size(); ++i)
    fill_from_demo(folder / distribution_disks[i], ("disk" + std::to_string(i + 1)).c_str());
  fill_from_demo(folder / hard_disk, "old15");
  const std::array hard_disk_name = {hard_disk};
  const fs::path tools = KIT_INSTALL_DEMO_TOOLS;
  return {{"drive", "A=" + disk_set(folder, distribution_disks)},
          {"drive", "B=" + disk_set(folder, work_disks)},
          {"drive", "C=" + disk_set(folder, hard_disk_name)},
          {"exec", "UNPACK.COM=" + (tools / "unpack").string()},
          {"exec", "WHELP.COM=" + (tools / "whelp").string()},
          {"exec", "CFGMOVER.EXE=" + (tools / "cfgmover").string()}};
}

const std::array programs = {
    ProgramInfo{
        "install", "compiler package", "installs the Vexel C compiler package from its distribution disks",
        std::nullopt, false,
        "Installs the compiler package from its three distribution disks onto a hard disk, onto three\n"
        "blank floppy work disks, or over an older installation. Give it the drive (and, on a hard disk,\n"
        "the directory) the distribution is in, then choose in its menus; F1 helps, ESC goes back.\n"
        "INSTALL /b uses the black and white colours.\n"
        "\n"
        "Without any --drive it runs on a machine of its own, kept in install/ of the kit data\n"
        "directory ($XDG_DATA_HOME/kit, or ~/.local/share/kit):\n"
        "  A:  the demo distribution's three disks, install/dist1 to dist3 (swap them in the window's panel)\n"
        "  B:  three blank work disks, install/work1 to work3\n"
        "  C:  a hard disk, install/hd, the current drive, with Vexel C 1.5 in C:\\ZQ to update\n"
        "and the demo's own UNPACK.COM, WHELP.COM and CFGMOVER.EXE.\n"
        "Naming drives chooses others, e.g.\n"
        "  kit --drive A=DISK1,DISK2,DISK3 --drive B=WORK1,WORK2,WORK3 --drive C=HD install",
        false, std::nullopt, {}, installer_demo, true},
};
}  // namespace

std::span<const ProgramInfo> install_catalogue() { return programs; }

}  // namespace kitpc
