// `kit disk`: blank floppy images for the DOS machine's drives, and the
// files of an image listed as DIR lists them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "base/errors.h"
#include "base/printable.h"
#include "dos/fat_format.h"
#include "dos/fat_image.h"
#include "kit/kit_commands.h"

namespace kitpc {

namespace {

// The sizes are listed again in disk_new's error text, so change the two together.
constexpr const char* disk_usage =
    "usage: kit disk new FILE [SIZE] [--label NAME]   a blank formatted floppy image\n"
    "       kit disk list FILE                       the files of an image, as DIR lists them\n"
    "\n"
    "SIZE is one of 160K, 180K, 320K, 360K, 720K, 1.2M, 1.44M (the default), 2.88M.\n"
    "The image is used as a disk with kit --drive A=FILE.\n";

// Writes `bytes` as the new file `path`, never over one that exists: the
// whole image appears at once or not at all.
void write_new_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path target(path);
  // The temporary file goes in the target's own directory because a rename cannot cross file
  // systems. A bare "a.img" has no parent path, hence ".". With process id 1234 the temporary file
  // is ".a.img.1234".
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  // Made with the mode the umask leaves of 0666, as the host's own tools make files.
  const std::string temp = (dir / ("." + target.filename().string() + "." + std::to_string(::getpid()))).string();
  // O_EXCL refuses a temporary file that is already there instead of writing into it.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw UsageError("disk new: cannot write in " + printable(dir.string()) + ": " + std::strerror(errno));
  bool ok = true;
  // write may take only part of the bytes, so the loop goes on from `done`. An interrupted call is
  // repeated; any other error, or a count of 0, ends it.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Saved at once, because close and unlink may overwrite errno before the message is made.
  const int write_error = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(temp.c_str());
    throw UsageError("disk new: cannot write " + printable(path) + ": " + std::strerror(write_error));
  }
  // RENAME_NOREPLACE checks and renames in one step, so a file that another process creates at
  // `path` during the writing is kept as well.
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    if (error == EEXIST) throw UsageError("disk new: " + printable(path) + " exists (remove it first)");
    throw UsageError("disk new: cannot write " + printable(path) + ": " + std::strerror(error));
  }
}

// The first plain argument is FILE and the second SIZE; options may stand anywhere among them.
int disk_new(const std::vector<std::string>& args) {
  std::string file, size_text, label_text;
  bool have_label = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--label" || args[i].starts_with("--label=")) {
      if (args[i] == "--label" && i + 1 >= args.size()) throw UsageError("disk new: --label needs a name");
      // "--label=" is 8 characters long. In the two-word form ++i also consumes the name, so the
      // loop does not take it for FILE or SIZE.
      label_text = args[i] == "--label" ? args[++i] : args[i].substr(8);
      // Kept apart from the text so that an empty name after --label still goes through
      // volume_label and is not taken for no label at all.
      have_label = true;
    } else if (args[i].starts_with("--")) {
      throw UsageError("disk new: unknown option " + printable(args[i]) + " (kit disk --help)");
    } else if (file.empty()) {
      file = args[i];
    } else if (size_text.empty()) {
      size_text = args[i];
    } else {
      throw UsageError("disk new: one FILE and one SIZE, not also " + printable(args[i]));
    }
  }
  if (file.empty()) throw UsageError("disk new: which FILE? (kit disk --help)");
  const std::optional<int> kb = size_text.empty() ? std::optional<int>(1440) : parse_floppy_size(size_text);
  if (!kb)
    throw UsageError("disk new: no floppy of " + printable(size_text) +
                     " (160K, 180K, 320K, 360K, 720K, 1.2M, 1.44M, 2.88M)");
  std::optional<std::string> label;
  if (have_label && !(label = volume_label(label_text)))
    throw UsageError("disk new: not a volume label: " + printable(label_text) + " (up to 11 letters, digits, blanks)");
  // Comes after all the checks, so a bad argument leaves no file behind.
  write_new_file(file, blank_floppy(*kb, label.value_or(""), static_cast<std::uint32_t>(std::time(nullptr))));
  return 0;
}

// The date packs the year since 1980 in the top 7 bits, the month in 4 and the day in 5. 0x5A21
// holds 45, 1 and 1, shown as " 1-01-25".
std::string dos_date(std::uint16_t date) {
  char text[16];
  std::snprintf(text, sizeof text, "%2u-%02u-%02u", (date >> 5) & 0x0F, date & 0x1F, (80 + (date >> 9)) % 100);
  return text;
}

// The hour is in the top 5 bits and the minute in the next 6; the low 5 are not shown. 0x6DA0
// holds 13 and 45, shown as " 1:45p". Hours 0 and 12 both print as 12, with 'a' and 'p'.
std::string dos_clock(std::uint16_t time) {
  const unsigned hour = time >> 11, minute = (time >> 5) & 0x3F;
  char text[16];
  std::snprintf(text, sizeof text, "%2u:%02u%c", hour % 12 ? hour % 12 : 12, minute, hour < 12 ? 'a' : 'p');
  return text;
}

int disk_list(const std::vector<std::string>& args) {
  if (args.size() != 1) throw UsageError("disk list: one FILE, an image (kit disk --help)");
  std::string error;
  const std::shared_ptr<FatImageDisk> disk = FatImageDisk::open_file(args[0], error);
  if (!disk) throw UsageError("disk list: " + printable(args[0]) + ": " + error);
  const std::optional<DiskEntry> label = disk->label();
  const std::string name = std::filesystem::path(args[0]).filename().string();
  if (label) std::printf(" Volume in %s is %s\n", printable(name).c_str(), printable(label->name).c_str());
  else std::printf(" Volume in %s has no label\n", printable(name).c_str());
  DiskSpace space;
  disk->space(space);
  const long long free = space.free_clusters * space.sectors_per_cluster * space.bytes_per_sector;
  // Each directory as DIR shows it, the root first, then those beneath, in
  // the order the disk holds them; a damaged disk's loops end at DOS's depth.
  constexpr std::size_t deepest = 32;
  // A std::function, because the lambda has to call itself by name.
  const std::function<void(const DiskPath&)> list = [&](const DiskPath& dir) {
    std::string shown;
    for (const std::string& part : dir) shown += "\\" + part;
    std::printf("\n Directory of %s\n\n", shown.empty() ? "\\" : shown.c_str());
    std::vector<DiskPath> beneath;
    int files = 0;
    // Carries the place in the directory from one find to the next, so each directory needs its
    // own, starting at 0.
    std::uint32_t index = 0;
    // Hidden and system directories are left out here too, so nothing beneath them is listed
    // either.
    const auto visible = [](const DiskEntry& e) { return !(e.attrib & (attr_hidden | attr_system)); };
    for (DiskEntry e; disk->find(dir, index, visible, e) == dos_ok;) {
      const std::size_t dot = e.name.find('.');
      // "." and ".." are names in themselves: splitting at the dot would leave them an empty base,
      // and descending into them would go round in circles.
      const bool dots = e.name == "." || e.name == "..";
      const std::string base = dots ? e.name : e.name.substr(0, dot);
      const std::string ext = dots || dot == std::string::npos ? "" : e.name.substr(dot + 1);
      const std::string size = (e.attrib & attr_directory) ? "<DIR>    " : std::to_string(e.size);
      std::printf("%-8s %-3s %9s  %s  %s\n", printable(base).c_str(), printable(ext).c_str(), size.c_str(),
                  dos_date(e.date).c_str(), dos_clock(e.time).c_str());
      // Counts every line shown, directories and the dot entries included.
      ++files;
      if ((e.attrib & attr_directory) && !dots && dir.size() < deepest) {
        DiskPath sub = dir;
        sub.push_back(e.name);
        beneath.push_back(std::move(sub));
      }
    }
    std::printf("%9d File(s) %11lld bytes free\n", files, free);
    // Runs after this directory's own total, so listings do not mix. Each subdirectory is followed
    // by its own before the next: A, A\B, then C.
    for (const DiskPath& sub : beneath) list(sub);
  };
  list({});
  return 0;
}

}  // namespace

// Without arguments the usage is an error, on stderr with status 2; when asked for, it goes to
// stdout with 0. Wrong arguments throw UsageError, which is left to the caller.
int run_disk_command(const std::vector<std::string>& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(disk_usage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Help is looked for before either command starts, so "new a.img --help" creates nothing.
  for (const std::string& a : rest)
    if (a == "--help" || a == "-h") {
      std::fputs(disk_usage, stdout);
      return 0;
    }
  if (args[0] == "new") return disk_new(rest);
  if (args[0] == "list") return disk_list(rest);
  throw UsageError("disk: expected new or list, not " + printable(args[0]) + " (kit disk --help)");
}

}  // namespace kitpc
