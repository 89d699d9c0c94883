// DOS's file services over a small host tree: what DOS sees of the host's
// names, the directory search, devices, handles, dates, errors and a full
// disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "base/errors.h"
#include "dos/half_made_files.h"
#include "dos_fixture.h"

namespace {

using namespace dostest;
using kitpc::DosFiles;

// C: holds lower-case, mixed-case, long and invalid host names, a
// directory, a link inside and a link out, a pipe, and a label.
struct DosTree : ::testing::Test {
  fs::path base = fresh_dir("dos-tree"), disk = base / "disk";
  std::vector<std::string> notes;

  DosTree() {
    write_host(disk / "readme.txt", "read me\r\n");
    write_host(disk / "Setup.EXE", "MZ");
    write_host(disk / "FOO.TXT", "upper");
    write_host(disk / "foo.txt", "lower");
    write_host(disk / "noext", "");
    write_host(disk / "LONGFILENAME.TXT", "long");
    write_host(disk / "a b.txt", "blank");
    write_host(disk / "sub" / "inner.dat", "inner");
    write_host(disk / ".volume", "kitdisk1\nthe second line is not the label\n");
    fs::create_directory_symlink("sub", disk / "insub");
    fs::create_directory_symlink("/", disk / "root");
    mkfifo((disk / "PIPE.DAT").c_str(), 0666);  // a host pipe: never seen, never opened
  }

  std::unique_ptr<DosFiles> make(std::vector<kitpc::DosDriveSetup> drives = {}) {
    if (drives.empty()) drives.push_back({'C', {disk.string()}, false, std::nullopt});
    kitpc::DosSetup setup{std::move(drives), 'C', ""};
    auto files = std::make_unique<DosFiles>(setup);
    files->note = [this](const std::string& line) { notes.push_back(line); };
    return files;
  }
};

TEST_F(DosTree, SearchesShowTheUpperCaseEightThreeViewInOrderWithAttributes) {
  auto files = make();
  Dos dos(*files);
  const std::vector<std::string> plain = {"FOO.TXT:20", "NOEXT:20", "README.TXT:20", "SETUP.EXE:20"};
  const std::vector<std::string> with_dirs = {"FOO.TXT:20",    "INSUB:10",     "NOEXT:20",
                                              "README.TXT:20", "SETUP.EXE:20", "SUB:10"};
  const struct {
    const char* pattern;
    std::uint16_t attrib;
    std::vector<std::string> names;
  } cases[] = {
      {"*.*", 0, plain},
      {"????????.???", 0, plain},
      {"C:\\*.*", 0x10, with_dirs},
      {"c:/????????.???", 0x16, with_dirs},
      {"*", 0x10, {"INSUB:10", "NOEXT:20", "SUB:10"}},
      {"*.TXT", 0, {"FOO.TXT:20", "README.TXT:20"}},
      {"?????.*", 0, {"FOO.TXT:20", "NOEXT:20", "SETUP.EXE:20"}},
      {"R*.T?T", 0, {"README.TXT:20"}},
      {"*.*", 0x08, {"KITDISK1:08"}},
      {"KIT*", 0x18, {"KITDISK1:08"}},
      {"SUB\\*.*", 0x10, {".:10", "..:10", "INNER.DAT:20"}},
      {"SUB\\*.*", 0, {"INNER.DAT:20"}},
      {"INSUB\\*.DAT", 0, {"INNER.DAT:20"}},
      {"SUB\\*.*", 0x08, {"error 18"}},
      {"*.XYZ", 0, {"error 18"}},
      {"NOPE\\*.*", 0, {"error 3"}},
      {"Q:\\*.*", 0, {"error 3"}},
      {"ROOT\\*.*", 0x10, {"error 3"}},
      {"LONGFILENAME.TXT", 0, {"error 18"}},  // LONGFILE.TXT, which the host's long name is not
  };
  for (const auto& c : cases) EXPECT_EQ(dos.find(c.pattern, c.attrib), c.names) << c.pattern;
}

TEST_F(DosTree, NamesAreFoundInAnyCaseAndOnlyAsEightThree) {
  auto files = make();
  Dos dos(*files);
  EXPECT_EQ(dos.read_file("readme.TXT"), "read me\r\n");
  EXPECT_EQ(dos.read_file("C:\\SUB\\INNER.DAT"), "inner");
  EXPECT_EQ(dos.read_file("c:/sub/inner.dat"), "inner");
  EXPECT_EQ(dos.read_file("LONGFILENAME.TXT"), "error 2");
  EXPECT_EQ(dos.read_file("LONGFILE.TXT"), "error 2");
  EXPECT_EQ(dos.read_file("A B.TXT"), "error 2");
  EXPECT_EQ(dos.read_file("PIPE.DAT"), "error 2");
  EXPECT_EQ(dos.create("PIPE.DAT"), -5);
  // Of FOO.TXT and foo.txt DOS sees the byte-wise smaller, and says so once.
  EXPECT_EQ(dos.read_file("foo.txt"), "upper");
  EXPECT_EQ(dos.read_file("FOO.TXT"), "upper");
  EXPECT_EQ(notes, std::vector<std::string>{"hidden C:\\FOO.TXT foo.txt"});
  // What DOS makes gets upper-case host names.
  EXPECT_GE(dos.create("new.txt"), 5);
  EXPECT_EQ(dos.mkdir("c:\\newdir"), 0);
  EXPECT_GE(dos.create("newdir\\in.dat"), 5);
  EXPECT_GE(dos.open("NEWDIR\\IN.DAT"), 5);
  EXPECT_TRUE(fs::is_regular_file(disk / "NEW.TXT"));
  EXPECT_TRUE(fs::is_regular_file(disk / "NEWDIR" / "IN.DAT"));
  EXPECT_FALSE(fs::exists(disk / "new.txt"));
}

TEST_F(DosTree, DotDotStopsAtTheRootAndEachDriveKeepsItsDirectory) {
  const fs::path other = fresh_dir("dos-tree-d");
  write_host(other / "DATA" / "X.TXT", "x");
  auto files = make({{'C', {disk.string()}, false, std::nullopt}, {'D', {other.string()}, false, std::nullopt}});
  Dos dos(*files);
  EXPECT_EQ(dos.chdir(".."), 0);
  EXPECT_EQ(dos.getcwd(), "");
  EXPECT_EQ(dos.read_file("..\\..\\README.TXT"), "read me\r\n");
  EXPECT_EQ(dos.chdir("SUB"), 0);
  EXPECT_EQ(dos.getcwd(), "SUB");
  EXPECT_EQ(dos.read_file("INNER.DAT"), "inner");
  EXPECT_EQ(dos.read_file("..\\README.TXT"), "read me\r\n");
  EXPECT_EQ(dos.read_file(".\\..\\SUB\\..\\..\\..\\README.TXT"), "read me\r\n");
  EXPECT_EQ(dos.chdir("D:\\DATA"), 0);  // D:'s directory, C: stays current
  EXPECT_EQ(dos.getcwd(), "SUB");
  EXPECT_EQ(dos.getcwd(4), "DATA");
  EXPECT_EQ(dos.read_file("D:X.TXT"), "x");
  EXPECT_EQ(dos.call(0x0E00, nullptr, 0, 0, 3).al(), 5);  // select D:; drives: at least five
  EXPECT_EQ(dos.call(0x1900).al(), 3);
  EXPECT_EQ(dos.read_file("X.TXT"), "x");
  EXPECT_EQ(dos.call(0x0E00, nullptr, 0, 0, 16).al(), 5);  // Q: is no drive: D: stays current
  EXPECT_EQ(dos.call(0x1900).al(), 3);
  EXPECT_EQ(dos.chdir("C:\\NOPE"), 3);
  EXPECT_EQ(dos.getcwd(27), "error 15");
}

TEST_F(DosTree, DevicesAreCharacterDevicesInAnyDirectory) {
  auto files = make();
  Dos dos(*files);
  const struct {
    const char* name;
    unsigned info;
  } devices[] = {{"C:NUL", 0x8084}, {"nul.txt", 0x8084},  {"C:\\SUB\\NUL.DAT", 0x8084},
                 {"CON", 0x80D3},   {"con.", 0x80D3},     {"SUB\\CON.X", 0x80D3},
                 {"LPT1", 0x80C0},  {"COM3.DAT", 0x80C0}, {"AUX", 0x80C0}};
  for (const auto& d : devices) {
    const int h = dos.open(d.name, 2);
    ASSERT_GE(h, 5) << d.name;
    EXPECT_EQ(dos.call(0x4400, nullptr, static_cast<std::uint16_t>(h)).dx, d.info) << d.name;
    EXPECT_EQ(dos.close(h), 0);
  }
  const int nul = dos.open("C:NUL", 1);
  EXPECT_EQ(dos.write(nul, "swallowed"), 9);
  const int con = dos.open("CON", 1);
  EXPECT_EQ(dos.write(con, "shown"), 5);
  EXPECT_EQ(dos.console, "shown");
  EXPECT_EQ(dos.read_file("NUL"), "");
  EXPECT_EQ(dos.open("C:\\NOPE\\NUL"), -3);  // the directory must be there
  EXPECT_FALSE(fs::exists(disk / "NUL"));
  // A file's information: its drive, not yet written.
  const int file = dos.open("README.TXT");
  EXPECT_EQ(dos.call(0x4400, nullptr, static_cast<std::uint16_t>(file)).dx, 0x0042u);
}

TEST_F(DosTree, HandlesStartAsTheStandardDevicesAndDuplicateSharingThePosition) {
  auto files = make();
  Dos dos(*files);
  EXPECT_EQ(dos.write(1, "out"), 3);
  EXPECT_EQ(dos.console, "out");
  EXPECT_EQ(dos.call(0x4400, nullptr, 4).dx, 0x80C0);  // PRN
  // Standard output to NUL and back, as around a child program.
  const int nul = dos.open("NUL", 1);
  const kitpc::DosCall saved = dos.call(0x4500, nullptr, 1);
  ASSERT_FALSE(saved.carry);
  EXPECT_EQ(Dos::error(dos.call(0x4600, nullptr, static_cast<std::uint16_t>(nul), 1)), 0);
  EXPECT_EQ(dos.write(1, "hidden"), 6);
  EXPECT_EQ(Dos::error(dos.call(0x4600, nullptr, saved.ax, 1)), 0);
  EXPECT_EQ(dos.write(1, "!"), 1);
  EXPECT_EQ(dos.console, "out!");
  // A duplicate shares the position; closing one leaves the other open.
  const int h = dos.open("README.TXT");
  const int copy = dos.call(0x4500, nullptr, static_cast<std::uint16_t>(h)).ax;
  EXPECT_EQ(dos.read(h, 4), "read");
  EXPECT_EQ(dos.read(copy, 3), " me");
  EXPECT_EQ(dos.close(h), 0);
  EXPECT_EQ(dos.read(copy, 10), "\r\n");
  // Seeking: from the start, here, the end.
  const kitpc::DosCall end = dos.call(0x4202, nullptr, static_cast<std::uint16_t>(copy));
  EXPECT_EQ(end.ax, 9);
  EXPECT_EQ(dos.call(0x4200, nullptr, static_cast<std::uint16_t>(copy)).ax, 0);
  EXPECT_EQ(dos.read(copy, 2), "re");
  // Twenty handles in all.
  std::vector<int> opened;
  for (int h2; (h2 = dos.open("NUL")) > 0;) opened.push_back(h2);
  EXPECT_EQ(dos.open("NUL"), -4);
  EXPECT_EQ(opened.size(), 20u - 5u - 3u);  // NUL, the saved output and the copy are open
}

TEST_F(DosTree, BadDrivesPathsHandlesAndNamesGiveTheirErrors) {
  auto files = make();
  Dos dos(*files);
  const std::string long_name(200, 'A');
  const int h = dos.open("README.TXT");
  const struct {
    const char* what;
    int error;
    int expected;
  } cases[] = {
      {"open on no drive", dos.open("Q:\\README.TXT"), -3},
      {"open in a missing directory", dos.open("C:\\NOPE\\README.TXT"), -3},
      {"open a missing file", dos.open("MISSING.TXT"), -2},
      {"open a directory", dos.open("SUB"), -5},
      {"open a 200-character name", dos.open(long_name), -3},
      {"open a 200-character name with a path", dos.open("SUB\\" + long_name.substr(0, 120)), -2},
      {"open a name with a control character", dos.open("READ\x01ME.TXT"), -2},
      {"open with wildcards", dos.open("*.TXT"), -2},
      {"open a nine-character name", dos.open("README123.TXT"), -2},
      {"open mode 3", dos.open("README.TXT", 3), -12},
      {"create in a missing directory", dos.create("NOPE\\NEW.TXT"), -3},
      {"create over a directory", dos.create("SUB"), -5},
      {"create a bad name", dos.create("BAD|NAME.TXT"), -2},
      {"write to a file opened for reading", dos.write(h, "x"), -5},
      {"close an unopened handle", -dos.close(19), -6},
      {"close handle 99", -dos.close(99), -6},
      {"remove a directory as a file", -dos.unlink("SUB"), -5},
      {"remove a missing file", -dos.unlink("MISSING.TXT"), -2},
      {"remove a device", -dos.unlink("NUL"), -5},
      {"make a directory that is there", -dos.mkdir("SUB"), -5},
      {"remove a missing directory", -dos.rmdir("NOPE"), -3},
      {"remove a directory that is not empty", -dos.rmdir("SUB"), -5},
      {"remove the root", -dos.rmdir("\\"), -5},
      {"rename to no drive", -dos.rename("README.TXT", "Q:\\X.TXT"), -3},
      {"rename onto a file that is there", -dos.rename("README.TXT", "SETUP.EXE"), -5},
      {"rename a missing file", -dos.rename("MISSING.TXT", "OTHER.TXT"), -2},
      {"change to a file", -dos.chdir("README.TXT"), -3},
      {"function 99h", -Dos::error(dos.call(0x9900)), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;
  int err = 0;
  dos.read(12, 1, &err);
  EXPECT_EQ(err, 6);
  EXPECT_EQ(dos.chdir("SUB"), 0);
  EXPECT_EQ(dos.rmdir("C:\\SUB"), 16);
  EXPECT_EQ(read_host(disk / "readme.txt"), "read me\r\n");
}

TEST_F(DosTree, RenameDeleteAndDirectoriesChangeTheHostTree) {
  const fs::path other = fresh_dir("dos-tree-e");
  auto files = make({{'C', {disk.string()}, false, std::nullopt}, {'E', {other.string()}, false, std::nullopt}});
  Dos dos(*files);
  EXPECT_EQ(dos.rename("readme.txt", "sub\\moved.txt"), 0);
  EXPECT_EQ(read_host(disk / "sub" / "MOVED.TXT"), "read me\r\n");
  EXPECT_FALSE(fs::exists(disk / "readme.txt"));
  EXPECT_EQ(dos.rename("C:\\SUB\\MOVED.TXT", "E:\\MOVED.TXT"), 17);
  EXPECT_EQ(dos.unlink("SUB\\MOVED.TXT"), 0);
  EXPECT_EQ(dos.unlink("SUB\\INNER.DAT"), 0);
  EXPECT_EQ(dos.rmdir("INSUB"), 3);  // the link is no directory of the disk to remove
  EXPECT_TRUE(fs::is_symlink(disk / "insub"));
  EXPECT_EQ(dos.mkdir("A"), 0);
  EXPECT_EQ(dos.mkdir("A\\B"), 0);
  EXPECT_EQ(dos.rmdir("A\\B"), 0);
  EXPECT_EQ(dos.rmdir("A"), 0);
  EXPECT_FALSE(fs::exists(disk / "A"));
  EXPECT_EQ(dos.mkdir("E:\\TREE"), 0);
  EXPECT_TRUE(fs::is_directory(other / "TREE"));
}

// Read-only is the host's write permission: such a file is neither
// written nor deleted through DOS.
// DOS keeps what it read of a directory only while the directory stays as
// it was: what the host changes meanwhile, and what DOS itself made, is seen
// by the next call, in a directory with a fresh time and with an old one.
TEST_F(DosTree, ChangesOnTheHostBetweenCallsAreSeen) {
  auto files = make();
  Dos dos(*files);
  const auto size_of = [&](const std::string& pattern) {
    kitpc::DosFoundEntry found{};
    kitpc::DosCall set;
    set.ax = 0x1A00;
    set.ds_dx = &found;
    kitpc::dos_call(*files, set);
    const kitpc::DosCall c = dos.call(0x4E00, pattern.c_str(), 0, 0);
    return c.carry ? -static_cast<long>(c.ax) : static_cast<long>(found.size);
  };
  for (const bool settled : {false, true}) {
    if (settled) {  // the directory's time well in the past, as an old disk's
      const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
      fs::last_write_time(disk / "sub", old);
    }
    const std::string tag = settled ? "OLD" : "NEW";
    EXPECT_EQ(size_of("SUB/INNER.DAT"), 5) << tag;
    write_host(disk / "sub" / (tag + ".TXT"), "host");
    std::ofstream(disk / "sub" / "inner.dat", std::ios::app) << "+more";
    EXPECT_EQ(size_of("SUB/" + tag + ".TXT"), 4) << tag;
    EXPECT_EQ(size_of("SUB/INNER.DAT"), 10) << tag;
    EXPECT_EQ(dos.read_file("SUB/INNER.DAT"), "inner+more") << tag;
    fs::remove(disk / "sub" / (tag + ".TXT"));
    EXPECT_EQ(dos.open("SUB/" + tag + ".TXT"), -2) << tag;
    const int h = dos.create("SUB/DOS" + tag + ".TXT");
    ASSERT_GT(h, 0);
    dos.write(h, "dos");
    EXPECT_EQ(size_of("SUB/DOS" + tag + ".TXT"), 3) << tag;
    dos.close(h);
    write_host(disk / "sub" / "inner.dat", "inner");
  }
  fs::rename(disk / "sub", disk / "moved");
  EXPECT_EQ(size_of("SUB/INNER.DAT"), -3);
  EXPECT_EQ(size_of("MOVED/INNER.DAT"), 5);
}

// A file opened to be read is what the host holds under its name now,
// whatever the kept listing last saw there: a pipe is not seen, a directory
// is not a file, and a directory moved away and made anew is the new one.
TEST_F(DosTree, AFileIsOpenedAsTheHostHasItNow) {
  auto files = make();
  Dos dos(*files);
  const fs::path inner = disk / "sub" / "inner.dat";
  // DOS's own change shows a file system that stamps changes finer than the
  // clock's tick, where a listing found right is trusted.
  EXPECT_EQ(dos.close(dos.create("SUB\\DOS.TMP")), 0);
  EXPECT_EQ(dos.unlink("SUB\\DOS.TMP"), 0);
  EXPECT_EQ(dos.read_file("SUB\\INNER.DAT"), "inner");
  fs::remove(inner);
  ASSERT_EQ(mkfifo(inner.c_str(), 0666), 0);
  EXPECT_EQ(dos.open("SUB\\INNER.DAT"), -2);
  fs::remove(inner);
  fs::create_directory(inner);
  EXPECT_EQ(dos.open("SUB\\INNER.DAT"), -5);
  fs::remove(inner);
  write_host(inner, "again");
  EXPECT_EQ(dos.read_file("SUB\\INNER.DAT"), "again");
  fs::rename(disk / "sub", disk / "moved");
  write_host(inner, "new");
  EXPECT_EQ(dos.read_file("SUB\\INNER.DAT"), "new");
  EXPECT_EQ(dos.read_file("MOVED\\INNER.DAT"), "again");
  // What a link leads to changes without the link's directory changing.
  fs::create_symlink("moved/inner.dat", disk / "link.dat");
  EXPECT_EQ(dos.read_file("LINK.DAT"), "again");
  fs::remove(disk / "moved" / "inner.dat");
  ASSERT_EQ(mkfifo((disk / "moved" / "inner.dat").c_str(), 0666), 0);
  EXPECT_EQ(dos.open("LINK.DAT"), -2);
  // Renamed, a file the host made read-only meanwhile stays read-only.
  fs::permissions(inner, fs::perms::owner_read);
  EXPECT_EQ(dos.rename("SUB\\INNER.DAT", "SUB\\KEPT.DAT"), 0);
  EXPECT_EQ(dos.call(0x4300, "SUB\\KEPT.DAT").cx, 0x21);
  EXPECT_EQ(dos.open("SUB\\KEPT.DAT", 2), -5);
}

// The host's changes right after DOS read or changed a directory fall in
// the same tick of the host's clock, where a file system may leave the
// directory's time as it was: each is seen all the same.
TEST_F(DosTree, ChangesWithinOneClockTickAreSeen) {
  auto files = make();
  Dos dos(*files);
  for (int i = 0; i < 50; ++i) {
    const std::string name = "T" + std::to_string(i) + ".TXT";
    ASSERT_EQ(dos.read_file("SUB\\" + name), "error 2") << i;
    write_host(disk / "sub" / name, "host");
    ASSERT_EQ(dos.read_file("SUB\\" + name), "host") << i;
    const int h = dos.create("SUB\\DOS.TXT");
    ASSERT_GE(h, 5) << i;
    dos.close(h);
    fs::remove(disk / "sub" / name);
    write_host(disk / "sub" / ("h" + name), "late");
    ASSERT_EQ(dos.read_file("SUB\\" + name), "error 2") << i;
    ASSERT_EQ(dos.read_file("SUB\\H" + name), "late") << i;
    ASSERT_EQ(dos.unlink("SUB\\DOS.TXT"), 0) << i;
    fs::remove(disk / "sub" / ("h" + name));
  }
  EXPECT_EQ(dos.find("SUB\\*.*", 0), (std::vector<std::string>{"INNER.DAT:20"}));
}

// The replacing rename puts a new file over an old one in one step, keeping
// the old one's host name and permissions, and refuses to replace what is not a plain file.
TEST_F(DosTree, ReplacingRenameSwapsAFileWholeAndRefusesDirectoriesAndReadOnlyFiles) {
  auto files = make();
  Dos dos(*files);
  const auto make_file = [&](const std::string& name, const std::string& text) {
    const int h = dos.create(name);
    ASSERT_GT(h, 0);
    dos.write(h, text);
    EXPECT_EQ(Dos::error(dos.call(0x6800, nullptr, static_cast<std::uint16_t>(h))), 0);  // committed first
    dos.close(h);
    EXPECT_EQ(Dos::error(dos.call(0x6800, nullptr, static_cast<std::uint16_t>(h))), 6);
  };
  make_file("NEW.$$$", "new");
  fs::permissions(disk / "readme.txt", fs::perms(0750));
  EXPECT_EQ(dos.rename("NEW.$$$", "README.TXT", kitpc::rename_replacing), 0);
  EXPECT_EQ(read_host(disk / "readme.txt"), "new");
  EXPECT_EQ(fs::status(disk / "readme.txt").permissions(), fs::perms(0750));  // the replaced file's
  EXPECT_FALSE(fs::exists(disk / "README.TXT"));
  EXPECT_EQ(dos.find("*.*", 0), (std::vector<std::string>{"FOO.TXT:20", "NOEXT:20", "README.TXT:20", "SETUP.EXE:20"}));
  make_file("LONE.$$$", "lone");
  EXPECT_EQ(dos.rename("LONE.$$$", "LONE.DAT", kitpc::rename_replacing), 0);
  EXPECT_EQ(dos.read_file("LONE.DAT"), "lone");
  make_file("NEW.$$$", "again");
  EXPECT_EQ(dos.rename("NEW.$$$", "SUB", kitpc::rename_replacing), 5);
  fs::permissions(disk / "Setup.EXE", fs::perms::owner_read);
  EXPECT_EQ(dos.rename("NEW.$$$", "SETUP.EXE", kitpc::rename_replacing), 5);
  EXPECT_EQ(dos.rename("SUB", "LONE.DAT", kitpc::rename_replacing), 5);
  EXPECT_EQ(dos.read_file("NEW.$$$"), "again");
  EXPECT_EQ(dos.read_file("SETUP.EXE"), "MZ");
}

// A file marked as half made goes when a signal ends the run (its host name
// as DOS made it, marked before or after it was made); one whose mark went
// again, and a file of the user's, stay.
TEST_F(DosTree, HalfMadeFilesAreRemovedWhenASignalEndsTheRun) {
  auto files = make();
  Dos dos(*files);
  EXPECT_EQ(files->mark_half_made("SUB\\COPY.$$$", true), 0) << "marked before it is made";
  dos.close(dos.create("SUB\\COPY.$$$"));
  dos.close(dos.create("DONE.$$$"));
  EXPECT_EQ(files->mark_half_made("DONE.$$$", true), 0);
  EXPECT_EQ(files->mark_half_made("DONE.$$$", false), 0);
  EXPECT_EQ(files->mark_half_made("SUB", true), 5) << "a directory is not a file";
  kitpc::half_made_files::remove_all_on_signal();
  EXPECT_FALSE(fs::exists(disk / "sub" / "COPY.$$$"));
  EXPECT_TRUE(fs::exists(disk / "DONE.$$$"));
  EXPECT_TRUE(fs::exists(disk / "readme.txt"));
}

// What DOS itself creates, renames and deletes is put into the directory's
// kept listing, the host's changes in between are seen all the same, and a
// deleted entry that hid a host name differing only in case shows that one.
TEST_F(DosTree, DosOwnChangesKeepTheListingRight) {
  auto files = make();
  Dos dos(*files);
  const std::vector<std::string> before = {"FOO.TXT:20", "NOEXT:20", "README.TXT:20", "SETUP.EXE:20"};
  ASSERT_EQ(dos.find("*.*", 0), before);
  const int h = dos.create("NEW.$$$");
  ASSERT_GT(h, 0);
  dos.write(h, "new");
  dos.close(h);
  EXPECT_EQ(dos.rename("NEW.$$$", "NEW.DAT"), 0);
  EXPECT_EQ(dos.find("N*.*", 0), (std::vector<std::string>{"NEW.DAT:20", "NOEXT:20"}));
  EXPECT_EQ(dos.rename("NEW.DAT", "SUB\\NEW.DAT"), 0);
  EXPECT_EQ(dos.find("N*.*", 0), (std::vector<std::string>{"NOEXT:20"}));
  EXPECT_EQ(dos.find("SUB\\*.*", 0), (std::vector<std::string>{"INNER.DAT:20", "NEW.DAT:20"}));
  EXPECT_EQ(dos.unlink("SUB\\NEW.DAT"), 0);
  EXPECT_EQ(dos.find("SUB\\*.*", 0), (std::vector<std::string>{"INNER.DAT:20"}));
  // The host makes a file just before DOS's own change in the same directory.
  write_host(disk / "host.txt", "host");
  EXPECT_GE(dos.create("MINE.TXT"), 5);
  write_host(disk / "late.txt", "late");
  EXPECT_EQ(dos.unlink("NOEXT"), 0);
  EXPECT_EQ(dos.find("*.*", 0), (std::vector<std::string>{"FOO.TXT:20", "HOST.TXT:20", "LATE.TXT:20", "MINE.TXT:20",
                                                          "README.TXT:20", "SETUP.EXE:20"}));
  EXPECT_EQ(dos.unlink("FOO.TXT"), 0);
  EXPECT_EQ(dos.read_file("FOO.TXT"), "lower");
  EXPECT_EQ(dos.unlink("FOO.TXT"), 0);
  EXPECT_EQ(dos.read_file("FOO.TXT"), "error 2");
  // A directory moved away leaves nothing of its tree to a new one of its name.
  EXPECT_EQ(dos.mkdir("A"), 0);
  EXPECT_EQ(dos.mkdir("A\\B"), 0);
  EXPECT_GE(dos.create("A\\B\\OLD.TXT"), 5);
  EXPECT_EQ(dos.find("A\\B\\*.*", 0), (std::vector<std::string>{"OLD.TXT:20"}));
  EXPECT_EQ(dos.rename("A", "Z"), 0);
  EXPECT_EQ(dos.mkdir("A"), 0);
  EXPECT_EQ(dos.mkdir("A\\B"), 0);
  EXPECT_EQ(dos.find("A\\B\\*.*", 0), (std::vector<std::string>{"error 18"}));
  write_host(disk / "A" / "B" / "HOST.TXT", "host");
  EXPECT_EQ(dos.find("A\\B\\*.*", 0), (std::vector<std::string>{"HOST.TXT:20"}));
  EXPECT_EQ(dos.find("Z\\B\\*.*", 0), (std::vector<std::string>{"OLD.TXT:20"}));
}

TEST_F(DosTree, ReadOnlyFilesAreKept) {
  auto files = make();
  Dos dos(*files);
  EXPECT_EQ(dos.call(0x4300, "README.TXT").cx, 0x20);
  EXPECT_EQ(dos.call(0x4300, "SUB").cx, 0x10);
  EXPECT_EQ(Dos::error(dos.call(0x4301, "README.TXT", 0, 0x21)), 0);
  EXPECT_EQ(dos.call(0x4300, "README.TXT").cx, 0x21);
  EXPECT_EQ(dos.open("README.TXT", 2), -5);
  EXPECT_EQ(dos.create("README.TXT"), -5);
  EXPECT_EQ(dos.unlink("README.TXT"), 5);
  EXPECT_EQ(dos.read_file("README.TXT"), "read me\r\n");
  EXPECT_EQ(Dos::error(dos.call(0x4301, "README.TXT", 0, 0x20)), 0);
  EXPECT_EQ(dos.unlink("README.TXT"), 0);
  EXPECT_EQ(Dos::error(dos.call(0x4300, "NOPE.TXT")), 2);
}

// A file's date and time are its host mtime in local time, to two seconds,
// and a copy that sets them keeps them to the second.
TEST_F(DosTree, DateAndTimeAreKeptThroughACopy) {
  std::tm t{};
  t.tm_year = 1994 - 1900;
  t.tm_mon = 6;
  t.tm_mday = 14;
  t.tm_hour = 13;
  t.tm_min = 37;
  t.tm_sec = 42;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  write_host(disk / "big.dat", std::string(100000, 'z') + "end");
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (disk / "big.dat").c_str(), times, 0), 0);
  auto files = make();
  Dos dos(*files);
  const int in = dos.open("BIG.DAT");
  const kitpc::DosCall stamp = dos.call(0x5700, nullptr, static_cast<std::uint16_t>(in));
  EXPECT_EQ(stamp.dx, ((1994 - 1980) << 9) | (7 << 5) | 14);
  EXPECT_EQ(stamp.cx, (13 << 11) | (37 << 5) | 21);
  const int out = dos.create("COPY.DAT");
  for (std::string piece; !(piece = dos.read(in, 31744)).empty();)
    EXPECT_EQ(dos.write(out, piece), static_cast<int>(piece.size()));
  kitpc::DosCall set;
  set.ax = 0x5701;
  set.bx = static_cast<std::uint16_t>(out);
  set.cx = stamp.cx;
  set.dx = stamp.dx;
  kitpc::dos_call(*files, set);
  EXPECT_FALSE(set.carry);
  EXPECT_EQ(dos.close(out), 0);
  struct stat st {};
  ASSERT_EQ(stat((disk / "COPY.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, when);
  EXPECT_EQ(read_host(disk / "COPY.DAT"), read_host(disk / "big.dat"));
}

// A DOS date and time is the host time mktime makes of it, in zones with
// summer time north and south, with half hours, and without, on every day
// DOS can name, at the hours the clock changes and at others.
TEST(DosTime, HostTimeIsLocalTimeAsMktimeMakesIt) {
  const char* const saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  for (const char* zone :
       {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "AEST-10AEDT,M10.1.0,M4.1.0/3", "NST3:30NDT,M3.2.0,M11.1.0"}) {
    setenv("TZ", zone, 1);
    tzset();
    int differences = 0;
    for (int days = 0; days < 128 * 512; ++days) {
      const auto date = static_cast<std::uint16_t>(days);
      const int month = (date >> 5) & 0x0F, day = date & 0x1F;
      if (month < 1 || month > 12 || day < 1 || day > 31) continue;
      for (const std::uint16_t time :
           {0, (1 << 11) | (59 << 5) | 29, 2 << 11, (2 << 11) | (30 << 5), 3 << 11, (13 << 11) | (37 << 5) | 21}) {
        std::tm t{};
        t.tm_year = 80 + (date >> 9);
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = time >> 11;
        t.tm_min = (time >> 5) & 0x3F;
        t.tm_sec = (time & 0x1F) * 2;
        t.tm_isdst = -1;
        if (kitpc::host_time(date, time) != std::mktime(&t) && ++differences < 5)
          ADD_FAILURE() << zone << ": date " << date << " time " << time;
      }
    }
    EXPECT_EQ(differences, 0) << zone;
  }
  if (saved) setenv("TZ", before.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

// A write that does not fit writes what does and says how much; the other
// files stay as they were.
TEST_F(DosTree, AFullDiskWritesWhatFits) {
  const fs::path floppy = fresh_dir("dos-floppy");
  write_host(floppy / "KEEP.TXT", std::string(1000, 'k'));  // two clusters of 512
  auto files = make({{'A', {floppy.string()}, false, 4}, {'C', {disk.string()}, false, std::nullopt}});
  Dos dos(*files);
  const kitpc::DosCall space = dos.call(0x3600);
  kitpc::DosCall free_a = dos.call(0x3600, nullptr, 0, 0, 1);
  EXPECT_EQ(free_a.ax * free_a.cx, 512);
  EXPECT_EQ(free_a.dx, 8);  // 4 KB
  EXPECT_EQ(free_a.bx, 6);
  EXPECT_FALSE(space.carry);
  const int h = dos.create("A:\\FULL.DAT");
  ASSERT_GE(h, 5);
  EXPECT_EQ(dos.write(h, std::string(2000, 'a')), 2000);
  EXPECT_EQ(dos.write(h, std::string(2000, 'b')), 3072 - 2000);
  EXPECT_EQ(dos.write(h, "c"), 0);
  EXPECT_EQ(dos.close(h), 0);
  EXPECT_EQ(fs::file_size(floppy / "FULL.DAT"), 3072u);
  EXPECT_EQ(read_host(floppy / "KEEP.TXT"), std::string(1000, 'k'));
  free_a = dos.call(0x3600, nullptr, 0, 0, 1);
  EXPECT_EQ(free_a.bx, 0);
  // Deleting makes room again.
  EXPECT_EQ(dos.unlink("A:KEEP.TXT"), 0);
  const int again = dos.create("A:\\MORE.DAT");
  EXPECT_EQ(dos.write(again, std::string(1500, 'm')), 1024);
  // A write of nothing ends the file where the position is.
  const auto h_again = static_cast<std::uint16_t>(again);
  EXPECT_EQ(dos.call(0x4201, nullptr, h_again).ax, 1024);
  EXPECT_EQ(dos.call(0x4200, nullptr, h_again, 0, 10).ax, 10);
  EXPECT_EQ(dos.write(again, ""), 0);
  EXPECT_EQ(dos.write(again, "end"), 3);
  EXPECT_EQ(dos.close(again), 0);
  EXPECT_EQ(read_host(floppy / "MORE.DAT"), std::string(10, 'm') + "end");
  EXPECT_EQ(dos.call(0x3600, nullptr, 0, 0, 20).ax, 0xFFFF);
}

TEST_F(DosTree, AnEmptyDriveAndAWriteProtectedDiskAreCriticalErrors) {
  const fs::path floppy = fresh_dir("dos-floppy-ro");
  write_host(floppy / "FILE.TXT", "on the floppy");
  auto files = make({{'A', {floppy.string()}, true, std::nullopt},
                     {'B', {floppy.string()}, false, std::nullopt},
                     {'C', {disk.string()}, false, std::nullopt}});
  Dos dos(*files);
  ASSERT_TRUE(files->insert('B', -1));
  EXPECT_EQ(dos.read_file("A:FILE.TXT"), "on the floppy");
  EXPECT_EQ(dos.create("A:NEW.TXT"), -19);
  EXPECT_EQ(dos.unlink("A:FILE.TXT"), 19);
  const int h = dos.open("A:FILE.TXT", 2);
  EXPECT_EQ(dos.write(h, "x"), -19);
  EXPECT_EQ(dos.open("B:FILE.TXT"), -21);
  std::vector<std::string> asked;
  files->critical = [&](const kitpc::CriticalError& e) {
    asked.push_back(std::string(1, e.drive) + " " + std::to_string(e.code) + (e.writing ? " write" : " read"));
    if (e.drive == 'B') files->insert('B', 0);
    return e.drive == 'B' ? kitpc::CriticalAnswer::retry : kitpc::CriticalAnswer::fail;
  };
  EXPECT_EQ(dos.read_file("B:FILE.TXT"), "on the floppy");
  EXPECT_EQ(dos.mkdir("A:\\DIR"), 19);
  EXPECT_EQ(asked, (std::vector<std::string>{"B 2 read", "A 0 write"}));
  EXPECT_EQ(read_host(floppy / "FILE.TXT"), "on the floppy");
  EXPECT_FALSE(fs::exists(floppy / "DIR"));
}

TEST_F(DosTree, TheStartingDirectoryMustBeThere) {
  const auto start = [&](char drive, const char* dir) {
    DosFiles files(kitpc::DosSetup{{{'C', {disk.string()}, false, std::nullopt}}, drive, dir});
  };
  EXPECT_THROW(start('C', "NOPE"), kitpc::UsageError);
  EXPECT_THROW(start('D', ""), kitpc::UsageError);
  DosFiles files(kitpc::DosSetup{{{'C', {disk.string()}, false, std::nullopt}}, 'C', "sub"});
  Dos dos(files);
  EXPECT_EQ(dos.getcwd(), "SUB");
}

}  // namespace
