// Makes the demo distribution of the Vexel C package that `kit install`
// installs from: the three distribution disks as directories (each with its
// volume label), the same files in one directory, three blank work disks
// and an old 1.5 installation for the update plan. Every file but ZQ.EXE
// (made by the IDE executable generator) and the .ARC archives (made with
// the host's `arc`) is a short text saying what it stands for.
//
//   make_demo_distribution [--arc PROGRAM] DIRECTORY
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "zq_exe.h"

// Builds the whole demo tree anew on each run: main clears the output directory, writes the three
// disks, merges their files into all/, makes the empty work disks and last the old installation.
// The texts, the ZQ.EXE images and the archive members go through write_file, which creates the
// directories and stamps the fixed date. The merge reads the disks back from the file system, so
// they must be complete by then. An error travels as an exception to main, which prints it and
// returns 1.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every file of the distribution carries the package's release date, so
// that listings of an installation are the same on every build.
constexpr int release_year = 1992, release_month = 2, release_day = 20;

// The minute tells the releases apart: 02:01 for the distribution's files, 02:00 for those of the
// old installation.
void set_release_time(const fs::path& path, int minute) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so the date goes in as 92, 1 and 20.
  tm.tm_year = release_year - 1900;
  tm.tm_mon = release_month - 1;
  tm.tm_mday = release_day;
  tm.tm_hour = 2;
  tm.tm_min = minute;
  // A negative value lets mktime find out itself whether summer time held on that day; the time is
  // local time, as listings show it.
  tm.tm_isdst = -1;
  const timespec when{std::mktime(&tm), 0};
  const timespec times[2] = {when, when};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw Failure("cannot set the date of " + path.string() + ": " + std::strerror(errno));
}

// Replaces an existing file. The date is set last, since writing and closing would change it
// again.
void write_file(const fs::path& path, const std::string& bytes, int minute = 1) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Buffered bytes may reach the disk only here, so the check for a failed write has to follow the
  // close.
  out.close();
  if (!out) throw Failure("cannot write " + path.string());
  set_release_time(path, minute);
}

// A stand-in's text: what the file is in the real package, in DOS lines.
std::string stand_in(const std::string& name, const std::string& what, const std::string& disk) {
  return "Vexel C 2.01 demo distribution, disk " + disk + ".\r\n" + name + " stands for " + what +
         ".\r\nIt is a text of the kit's demo, not the real file.\r\n";
}

// Runs a program found on PATH in the given directory and waits for it. Its standard output is
// dropped while its error output stays visible; any end but exit status 0, a signal included,
// throws.
void run(const std::vector<std::string>& argv, const fs::path& directory) {
  // The pointers refer to the strings of argv, which outlive the call; the list must end with a
  // null pointer.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child changes directory, so relative paths in this process keep their meaning.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawnp returns its error number and need not set errno, hence strerror(e) below.
  const int e = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (e != 0) throw Failure("cannot run " + argv[0] + ": " + std::strerror(e));
  int status = 0;
  if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw Failure(argv[0] + " failed in " + directory.string());
}

struct Member {
  std::string name, text;
};

// A real ARC archive of `members`, made with the host's arc in a scratch
// directory beside the archive.
void write_archive(const std::string& arc, const fs::path& path, const std::vector<Member>& members) {
  // For PLX.ARC this is PLX.ARC.members in the same directory, so the rename below stays within
  // one file system.
  const fs::path scratch = path.parent_path() / (path.filename().string() + ".members");
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  // These names are relative to the scratch directory, where run starts the program; the members
  // are thus added without a path.
  std::vector<std::string> argv{arc, "aw", "archive.arc"};
  for (const Member& m : members) {
    write_file(scratch / m.name, m.text);
    argv.push_back(m.name);
  }
  run(argv, scratch);
  fs::remove(path);
  fs::rename(scratch / "archive.arc", path);
  // Fixes the mode at 0644 whatever the umask or the archiver left.
  fs::permissions(path,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // The scratch directory lies on the disk being made; left there, it would be merged into all/
  // too.
  fs::remove_all(scratch);
  set_release_time(path, 1);
}

enum class ZqRelease { distribution, old_customised };

// The IDE executable of the distribution at its factory settings, or that
// of the old installation, customised by its user (colours, memory model,
// directories), whose settings an update carries into the new one.
std::string zq_exe(ZqRelease release) {
  // The layout gives file positions, so the settings can be patched straight into the bytes.
  zqexe::Image image = zqexe::make_image();
  if (release == ZqRelease::old_customised) {
    std::vector<std::uint8_t>& bytes = image.bytes;
    const std::uint32_t colours = image.layout.iface_pos.at(3);
    for (std::uint32_t i = 0; i < 35; ++i) bytes[colours + i] = 0x4E;  // yellow on red menus
    // The value is an index in the customiser's order t s m c l h, so 4 is l; the slot's second
    // byte is already zero.
    bytes[image.layout.config_pos.at(8)] = 4;                          // the large model
    const std::string include = "C:\\ZQ\\INCLUDE";
    std::copy(include.begin(), include.end(), bytes.begin() + image.layout.config_pos.at(301));
    // The factory text C:\VEXELC\INCLUDE is longer: without this zero the 13 new characters would
    // run on into its rest, LUDE.
    bytes[image.layout.config_pos.at(301) + include.size()] = 0;
  }
  return std::string(image.bytes.begin(), image.bytes.end());
}

// The label goes into a hidden file: make_disk_image turns it into the volume label, and the merge
// in main leaves it out.
void write_label(const fs::path& disk, const std::string& label) {
  fs::create_directories(disk);
  std::ofstream out(disk / ".volume");
  out << label << "\n";
  out.close();
  if (!out) throw Failure("cannot write the label of " + disk.string());
}

// Runs parallel to model_names: make_disk3 uses one index for both. The order, with C before M, is
// not the customiser's t s m c l h, so these indexes are no memory model settings.
const char* const models[] = {"T", "S", "C", "M", "L", "H"};
const char* const model_names[] = {"tiny", "small", "compact", "medium", "large", "huge"};

// The only disk with archives, and so the only one that needs the archiver.
void make_disk1(const std::string& arc, const fs::path& d) {
  const std::string disk = "1, INSTALL/HELP/PLX";
  write_label(d, "VXC201_1");
  write_file(d / "INSTALL.EXE", stand_in("INSTALL.EXE", "the installer (the kit runs its own)", disk));
  write_file(d / "UNPACK.COM", stand_in("UNPACK.COM", "the archive unpacker", disk));
  write_file(d / "WHELP.COM", stand_in("WHELP.COM", "the help program that indexes ZQHELP.ZQH", disk));
  write_file(d / "CFGMOVER.EXE", stand_in("CFGMOVER.EXE", "the program that moves settings into ZQ.EXE", disk));
  write_file(d / "ZQHELP.ZQH", stand_in("ZQHELP.ZQH", "the IDE's help file", disk));
  write_file(d / "README", stand_in("README", "the last-minute notes of the release", disk));
  write_file(d / "ZQFAQ.DOC", stand_in("ZQFAQ.DOC", "the answers to common questions", disk));
  write_archive(arc, d / "PLX.ARC",
                {{"PLX.DOC", stand_in("PLX.DOC", "the PLX library's manual, unpacked from PLX.ARC", disk)},
                 {"PLX.H", stand_in("PLX.H", "the PLX library's header, unpacked from PLX.ARC", disk)}});
  write_archive(arc, d / "ZQSAMPLE.ARC",
                {{"DEMO.C", stand_in("DEMO.C", "an example program, unpacked from ZQSAMPLE.ARC", disk)},
                 {"DEMO.PRJ", stand_in("DEMO.PRJ", "the example's project file, unpacked from ZQSAMPLE.ARC", disk)}});
  write_archive(arc, d / "GFXDEMO.ARC",
                {{"GFXDEMO.C", stand_in("GFXDEMO.C", "the graphics example, unpacked from GFXDEMO.ARC", disk)}});
}

void make_disk2(const fs::path& d) {
  const std::string disk = "2, COMPILER/UTILITIES";
  write_label(d, "VXC201_2");
  write_file(d / "ZQ.EXE", zq_exe(ZqRelease::distribution));
  write_file(d / "ZQC.EXE", stand_in("ZQC.EXE", "the command-line compiler", disk));
  write_file(d / "ZQLINK.EXE", stand_in("ZQLINK.EXE", "the linker", disk));
  write_file(d / "ZQINST.EXE", stand_in("ZQINST.EXE", "the IDE customiser (the kit runs its own)", disk));
  write_file(d / "ZQMAKE.EXE", stand_in("ZQMAKE.EXE", "the program maintenance utility", disk));
  write_file(d / "ZQSCAN.COM", stand_in("ZQSCAN.COM", "the file search utility", disk));
  write_file(d / "ZQSTAMP.COM", stand_in("ZQSTAMP.COM", "the date and time utility", disk));
  write_file(d / "ZQMAKE.MAK", stand_in("ZQMAKE.MAK", "ZQMAKE.EXE's rules", disk));
  write_file(d / "ZQTOOLS.DOC", stand_in("ZQTOOLS.DOC", "the utilities' manual", disk));
}

void make_disk3(const fs::path& d) {
  const std::string disk = "3, HEADER FILES/LIBRARIES";
  write_label(d, "VXC201_3");
  for (const char* h : {"STDIO.H", "STDLIB.H", "STRING.H", "ZQDOS.H", "ZQCON.H", "MATH.H", "ZQGFX.H"})
    write_file(d / h, stand_in(h, "a header file of the C library", disk));
  for (const char* h : {"STAT.H", "TIMEB.H", "TYPES.H"})
    write_file(d / "SYS" / h, stand_in(std::string("SYS\\") + h, "a header file of the system calls", disk));
  // The letter forms the names: index 1 gives Q0S.OBJ, QS.LIB and NUMS.LIB. The loop makes six
  // start-up objects but five pairs of libraries.
  for (int m = 0; m < 6; ++m) {
    const std::string model = model_names[m];
    const std::string q0 = std::string("Q0") + models[m] + ".OBJ";
    write_file(d / q0, stand_in(q0, "the start-up object of the " + model + " model", disk));
    if (m == 0) continue;  // the tiny model links with the small model's libraries
    const std::string q = std::string("Q") + models[m] + ".LIB", num = std::string("NUM") + models[m] + ".LIB";
    write_file(d / q, stand_in(q, "the C library of the " + model + " model", disk));
    write_file(d / num, stand_in(num, "the maths library of the " + model + " model", disk));
  }
  write_file(d / "FPSOFT.LIB", stand_in("FPSOFT.LIB", "the floating-point emulation library", disk));
  write_file(d / "FPHARD.LIB", stand_in("FPHARD.LIB", "the 8087/80287 floating-point library", disk));
  write_file(d / "GRAPHICS.LIB", stand_in("GRAPHICS.LIB", "the graphics library", disk));
  write_file(d / "ZQARGS.OBJ", stand_in("ZQARGS.OBJ", "the object that expands wild cards in arguments", disk));
  write_file(d / "GFXVGA.DRV", stand_in("GFXVGA.DRV", "the VGA graphics driver of the PLX library", disk));
  write_file(d / "HELLO.C", stand_in("HELLO.C", "the first example program", disk));
  write_file(d / "CHART.C", stand_in("CHART.C", "an example program drawing bars", disk));
}

// An installation of release 1.5 in \ZQ, as the update plan finds it.
void make_old_installation(const fs::path& root) {
  const fs::path d = root / "ZQ";
  const std::string release = "1.5 (old installation)";
  // Minute 0 dates these files one minute before the distribution's, so after an update a replaced
  // file can be told from a kept one.
  write_file(d / "ZQ.EXE", zq_exe(ZqRelease::old_customised), 0);
  for (const char* name : {"ZQC.EXE", "ZQLINK.EXE", "README", "ZQHELP.ZQH"})
    write_file(d / name, stand_in(name, "the file of release 1.5", release), 0);
  write_file(d / "OLDNOTES.TXT", stand_in("OLDNOTES.TXT", "the user's own notes, which no rule touches", release), 0);
  write_file(d / "INCLUDE" / "STDIO.H", stand_in("STDIO.H", "the header of release 1.5", release), 0);
  write_file(d / "INCLUDE" / "SYS" / "STAT.H", stand_in("SYS\\STAT.H", "the header of release 1.5", release), 0);
  write_file(d / "LIB" / "QS.LIB", stand_in("QS.LIB", "the library of release 1.5", release), 0);
}

int usage(std::ostream& out, int code) {
  out << "usage: make_demo_distribution [--arc PROGRAM] DIRECTORY\n"
         "Makes in DIRECTORY the kit's demo of the Vexel C distribution:\n"
         "  disk1, disk2, disk3   the three distribution disks (INSTALL/HELP/PLX,\n"
         "                        COMPILER/UTILITIES, HEADER FILES/LIBRARIES)\n"
         "  all                   the three disks' files in one directory\n"
         "  work1, work2, work3   three blank floppy work disks\n"
         "  old15                 a hard disk with Vexel C 1.5 in \\ZQ\n"
         "The .ARC archives are made with PROGRAM (default: arc).\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string arc = "arc";
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return usage(std::cout, 0);
    // With --arc as the last argument there is no program to take; it then falls through to the
    // unknown options.
    if (a == "--arc" && i + 1 < argc) {
      arc = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "make_demo_distribution: unknown option " << a << "\n";
      return usage(std::cerr, 2);
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 1) return usage(std::cerr, 2);
  const fs::path out = rest[0];
  try {
    // Everything the directory held before is deleted, so no file of an earlier run survives in
    // the new tree.
    fs::remove_all(out);
    make_disk1(arc, out / "disk1");
    make_disk2(out / "disk2");
    make_disk3(out / "disk3");
    // Keeps subdirectories: disk3/SYS/STAT.H becomes all/SYS/STAT.H. Of two disks with the same
    // file the later one would win.
    for (const char* disk : {"disk1", "disk2", "disk3"})
      for (const fs::directory_entry& e : fs::recursive_directory_iterator(out / disk)) {
        if (e.path().filename() == ".volume") continue;
        const fs::path to = out / "all" / fs::relative(e.path(), out / disk);
        if (e.is_directory()) {
          fs::create_directories(to);
        } else {
          fs::create_directories(to.parent_path());
          fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
          // copy_file gives the copy a new modification time, so the release date is carried over
          // separately.
          fs::last_write_time(to, fs::last_write_time(e.path()));
        }
      }
    // Bare directories without a label file.
    for (const char* disk : {"work1", "work2", "work3"}) fs::create_directories(out / disk);
    make_old_installation(out / "old15");
  } catch (const std::exception& e) {
    std::cerr << "make_demo_distribution: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
