// Whole installation runs of the description's plans on the demo
// distribution, in the test process: what ends up on the destination disks
// (names, contents, dates), the programs started with their arguments, the
// disk prompts answered by the script's swaps and keys, and restart and
// abort in the middle of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "copy.h"
#include "questions.h"
#include "run_fixture.h"
#include "symstr.h"
#include "support/kit_run.h"
#include "zq_exe.h"

// When the ESC of the abort test arrives: after the first batch is written.
#define ESCAPE_TIME "1ms"

namespace {

using namespace runtest;

const fs::path demo = KIT_DEMO_INSTALL_DIR;

std::string disk_set(const std::vector<std::string>& disks, const fs::path& base = demo) {
  std::string set;
  for (const std::string& d : disks) set += (set.empty() ? "" : ",") + (base / d).string();
  return set;
}

std::vector<std::string> log_lines(const fs::path& log, const std::string& word) {
  std::vector<std::string> lines;
  std::istringstream in(read_host(log));
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    if (line.compare(blank + 1, word.size() + 1, word + " ") == 0)
      lines.push_back(line.substr(blank + 2 + word.size()));
  }
  return lines;
}

// The hard-disk plan's files with the default directories, every model and
// the examples unpacked: where each distribution file goes (a copy keeps
// its name), and what the archives and the end steps add.
// clang-format off
const std::vector<std::pair<std::string, std::string>> hard_disk_copies = {
    {"ZQ/CFGMOVER.EXE", "CFGMOVER.EXE"}, {"ZQ/WHELP.COM", "WHELP.COM"},   {"ZQ/ZQ.EXE", "ZQ.EXE"},
    {"ZQ/ZQC.EXE", "ZQC.EXE"},           {"ZQ/ZQLINK.EXE", "ZQLINK.EXE"}, {"ZQ/ZQINST.EXE", "ZQINST.EXE"},
    {"ZQ/ZQMAKE.EXE", "ZQMAKE.EXE"},         {"ZQ/ZQSCAN.COM", "ZQSCAN.COM"},     {"ZQ/ZQSTAMP.COM", "ZQSTAMP.COM"},
    {"ZQ/ZQHELP.ZQH", "ZQHELP.ZQH"},     {"ZQ/README", "README"},         {"ZQ/ZQFAQ.DOC", "ZQFAQ.DOC"},
    {"ZQ/ZQMAKE.MAK", "ZQMAKE.MAK"}, {"ZQ/ZQTOOLS.DOC", "ZQTOOLS.DOC"},     {"ZQ/GFXVGA.DRV", "GFXVGA.DRV"},
    {"ZQ/HELLO.C", "HELLO.C"},           {"ZQ/CHART.C", "CHART.C"},
    {"ZQ/INCLUDE/SYS/STAT.H", "SYS/STAT.H"}, {"ZQ/INCLUDE/SYS/TIMEB.H", "SYS/TIMEB.H"},
    {"ZQ/INCLUDE/SYS/TYPES.H", "SYS/TYPES.H"}};
// clang-format on

std::vector<std::pair<std::string, std::string>> hard_disk_expected() {
  std::vector<std::pair<std::string, std::string>> all = hard_disk_copies;
  for (const char* h : {"STDIO.H", "STDLIB.H", "STRING.H", "ZQDOS.H", "ZQCON.H", "MATH.H", "ZQGFX.H"})
    all.push_back({std::string("ZQ/INCLUDE/") + h, h});
  for (const char* l : {"Q0T.OBJ",  "Q0S.OBJ",  "Q0C.OBJ",    "Q0M.OBJ",    "Q0L.OBJ",      "Q0H.OBJ",   "QS.LIB",
                        "QC.LIB",   "QM.LIB",   "QL.LIB",     "QH.LIB",     "NUMS.LIB",     "NUMC.LIB",  "NUMM.LIB",
                        "NUML.LIB", "NUMH.LIB", "FPSOFT.LIB", "FPHARD.LIB", "GRAPHICS.LIB", "ZQARGS.OBJ"})
    all.push_back({std::string("ZQ/LIB/") + l, l});
  return all;
}

const std::vector<std::string> unpacked = {"ZQ/PLX.DOC", "ZQ/PLX.H", "ZQ/DEMO.C", "ZQ/DEMO.PRJ", "ZQ/GFXDEMO.C"};

// What the end steps make, and ZQ.EXE, into which CFGMOVER wrote the
// directories.
std::vector<std::string> hard_disk_made() {
  std::vector<std::string> made = unpacked;
  made.push_back("ZQ/VEXELC.CFG");
  made.push_back("ZQ/ZQ.EXE");
  return made;
}
std::vector<std::pair<std::string, std::string>> hard_disk_copied() {
  std::vector<std::pair<std::string, std::string>> copies = hard_disk_expected();
  std::erase_if(copies, [](const auto& c) { return c.first == "ZQ/ZQ.EXE"; });
  return copies;
}

// The text of configuration item `code` in an IDE executable made by the
// generator (as the distribution's is).
std::string zq_text(const fs::path& executable, int code) {
  const std::string bytes = read_host(executable);
  const std::uint32_t at = zqexe::make_image().layout.config_pos.at(code);
  return at < bytes.size() ? std::string(bytes.c_str() + at) : "";
}

// Every copied file has its source's bytes and date; the listing holds
// exactly the copies, the unpacked files and `made`.
void expect_installation(const fs::path& root, const std::vector<std::pair<std::string, std::string>>& copies,
                         const std::vector<std::string>& made) {
  const std::map<std::string, Listed> got = listing(root);
  std::set<std::string> expected(made.begin(), made.end());
  for (const auto& [to, from] : copies) {
    expected.insert(to);
    const auto it = got.find(to);
    if (it == got.end()) continue;
    EXPECT_TRUE(it->second.bytes == read_host(demo / "all" / from)) << to << " has other bytes than " << from;
    EXPECT_EQ(it->second.mtime, mtime(demo / "all" / from)) << to;
  }
  const std::vector<std::string> names_got = names(got);
  EXPECT_EQ(std::set<std::string>(names_got.begin(), names_got.end()), expected);
}

// The run as the install action makes it, with a recovery point around it
// as the menus have one: true when it came to its end.
bool install(const PlanEntry* plan) {
  return attempt(module_screen, __LINE__, [&] { run_plan(plan); });
}

Options hard_disk_options(const fs::path& dir, const std::string& source) {
  return {{"drive", "A=" + source},
          {"readonly", "A"},
          {"drive", "C=" + (dir / "c").string()},
          {"log", (dir / "log").string()},
          {"exec", exec_option("UNPACK.COM", "unpack")},
          {"exec", exec_option("WHELP.COM", "whelp")},
          {"exec", exec_option("CFGMOVER.EXE", "cfgmover")}};
}

TEST(HardDiskPlan, FromOneDirectoryHoldingAllThreeDisksWithoutAPrompt) {
  const fs::path dir = fresh_dir("plan-hard-all");
  fs::create_directories(dir / "c");
  // One key: the final message. A disk prompt would take it and the run
  // would end waiting.
  start(dir, hard_disk_options(dir, (demo / "all").string()), "100s key Enter\n", 'A', 'C');
  ASSERT_TRUE(install(hard_disk_plan));

  expect_installation(dir / "c", hard_disk_copied(), hard_disk_made());
  EXPECT_EQ(read_host(dir / "c" / "ZQ" / "VEXELC.CFG"), "-IC:\\ZQ\\INCLUDE\r\n-LC:\\ZQ\\LIB\r\n");
  const fs::path zq = dir / "c" / "ZQ" / "ZQ.EXE";
  EXPECT_EQ(zq_text(zq, 301), "C:\\ZQ\\INCLUDE");
  EXPECT_EQ(zq_text(zq, 302), "C:\\ZQ\\LIB");
  EXPECT_EQ(zq_text(zq, 320), "C:\\ZQ");
  EXPECT_EQ(mtime(zq), mtime(demo / "all" / "ZQ.EXE")) << "CFGMOVER keeps the file's date";
  EXPECT_TRUE(std::all_of(source_disks.begin(), source_disks.end(), [](const SourceDisk& d) { return d.done; }));
  const std::vector<std::string> execs = log_lines(dir / "log", "exec");
  EXPECT_EQ(execs, (std::vector<std::string>{
                       "A:\\UNPACK.COM /r A:\\GFXDEMO.ARC C:\\ZQ", "A:\\UNPACK.COM /r A:\\PLX.ARC C:\\ZQ",
                       "A:\\UNPACK.COM /r A:\\ZQSAMPLE.ARC C:\\ZQ", "C:\\ZQ\\WHELP.COM /FC:\\ZQ\\ZQHELP.ZQH /W",
                       "C:\\ZQ\\CFGMOVER.EXE C:\\ZQ\\JUNK.TMP C:\\ZQ\\ZQ.EXE /os"}));
}

// A JUNK.TMP of the user's in the Vexel C directory stays as it is: the
// hand-over file takes a name of its own, which the end steps remove.
TEST(HardDiskPlan, TheHandOverFileLeavesAJunkTmpOfTheUsersAlone) {
  const fs::path dir = fresh_dir("plan-hard-junk");
  write_host(dir / "c" / "ZQ" / "JUNK.TMP", "the user's own");
  start(dir, hard_disk_options(dir, (demo / "all").string()), "100s key Enter\n", 'A', 'C');
  ASSERT_TRUE(install(hard_disk_plan));
  EXPECT_EQ(read_host(dir / "c" / "ZQ" / "JUNK.TMP"), "the user's own");
  EXPECT_FALSE(fs::exists(dir / "c" / "ZQ" / "JUNK1.TMP"));
  const std::vector<std::string> execs = log_lines(dir / "log", "exec");
  ASSERT_FALSE(execs.empty());
  EXPECT_EQ(execs.back(), "C:\\ZQ\\CFGMOVER.EXE C:\\ZQ\\JUNK1.TMP C:\\ZQ\\ZQ.EXE /os");
  EXPECT_EQ(zq_text(dir / "c" / "ZQ" / "ZQ.EXE", 320), "C:\\ZQ") << "CFGMOVER read the hand-over file";
}

TEST(HardDiskPlan, ThreeFloppiesInAAreAskedForAndSwapped) {
  const fs::path dir = fresh_dir("plan-hard-floppies");
  fs::create_directories(dir / "c");
  fs::create_directories(dir / "snaps");
  start(dir, hard_disk_options(dir, disk_set({"disk1", "disk2", "disk3"})),
        "19s snap " + (dir / "snaps" / "disk2").string() +
            "\n20s swap A\n21s key Enter\n40s swap A\n41s key Enter\n100s key Enter\n",
        'A', 'C');
  ASSERT_TRUE(install(hard_disk_plan));
  const std::string box = read_host(dir / "snaps" / "disk2");
  for (const char* line :
       {"Please insert the", "COMPILER/UTILITIES", "disk into drive A:", "Press any key to continue"})
    EXPECT_NE(box.find(line), std::string::npos) << line << "\n" << box;
  expect_installation(dir / "c", hard_disk_copied(), hard_disk_made());
  EXPECT_EQ(log_lines(dir / "log", "disk"), (std::vector<std::string>{"A 2", "A 3"}));
}

TEST(HardDiskPlan, RestartAtAnInsertBoxResetsTheRunAndKeepsTheSymbols) {
  const fs::path dir = fresh_dir("plan-hard-restart");
  fs::create_directories(dir / "c");
  // ESC at the box for disk 2, R restarts; the second run finds disk 1
  // again (its done flag was cleared), then the disks are swapped in.
  start(dir, hard_disk_options(dir, disk_set({"disk1", "disk2", "disk3"})),
        "20s key Esc\n25s key r\n40s swap A\n41s key Enter\n60s swap A\n61s key Enter\n100s key Enter\n", 'A', 'C');
  select_option(InstallHuge, 1);  // "No  "
  EXPECT_FALSE(install(hard_disk_plan));
  EXPECT_FALSE(abort_flag);
  EXPECT_TRUE(std::none_of(source_disks.begin(), source_disks.end(), [](const SourceDisk& d) { return d.done; }));
  EXPECT_EQ(symbol_text(InstallHuge), "No  ");
  ASSERT_TRUE(install(hard_disk_plan));
  const std::map<std::string, Listed> got = listing(dir / "c");
  EXPECT_TRUE(got.count("ZQ/LIB/QL.LIB"));
  EXPECT_FALSE(got.count("ZQ/LIB/QH.LIB")) << "the huge model stayed deselected";
}

TEST(HardDiskPlan, AbortAtThePendingEscapeLeavesNothingHalfWritten) {
  const fs::path dir = fresh_dir("plan-hard-abort");
  fs::create_directories(dir / "c");
  fs::copy(demo / "all", dir / "source", fs::copy_options::recursive);
  const std::string big(300000, 'x');
  write_host(dir / "source" / "BIG.DAT", big);
  Options options = hard_disk_options(dir, (dir / "source").string());
  options.push_back({"memory", "64"});
  start(dir, options, ESCAPE_TIME " key Esc\n5s key a\n", 'A', 'C');
  EXPECT_FALSE(install(hard_disk_plan));
  EXPECT_TRUE(abort_flag);
  const std::map<std::string, Listed> got = listing(dir / "c");
  EXPECT_FALSE(got.empty()) << "the abort came after the first files were written";
  EXPECT_LT(got.size(), hard_disk_expected().size());
  for (const auto& [name, file] : got) {
    EXPECT_EQ(name.find(".$$$"), std::string::npos) << name;
    const fs::path leaf = fs::path(name).filename();
    const fs::path source = leaf == "STAT.H" || leaf == "TIMEB.H" || leaf == "TYPES.H" ? dir / "source" / "SYS" / leaf
                                                                                       : dir / "source" / leaf;
    if (fs::exists(source)) {
      EXPECT_EQ(file.bytes, read_host(source)) << name;
    }
  }
}

TEST(UpdatePlan, OverTheOldInstallationWithItsSettingsCarriedOver) {
  const fs::path dir = fresh_dir("plan-update");
  fs::copy(demo / "old15", dir / "c", fs::copy_options::recursive);
  const std::string old_notes = read_host(dir / "c" / "ZQ" / "OLDNOTES.TXT");
  start(dir, hard_disk_options(dir, (demo / "all").string()), "100s key Enter\n", 'A', 'C');
  ASSERT_TRUE(install(update_plan));

  const std::map<std::string, Listed> got = listing(dir / "c");
  EXPECT_FALSE(got.count("ZQ/ZQ.TMP"));
  for (const char* overwritten : {"ZQC.EXE", "ZQLINK.EXE", "README", "ZQHELP.ZQH"})
    EXPECT_EQ(got.at(std::string("ZQ/") + overwritten).bytes, read_host(demo / "all" / overwritten)) << overwritten;
  EXPECT_EQ(got.at("ZQ/INCLUDE/STDIO.H").bytes, read_host(demo / "all" / "STDIO.H"));
  EXPECT_EQ(got.at("ZQ/INCLUDE/SYS/STAT.H").bytes, read_host(demo / "all" / "SYS" / "STAT.H"));
  EXPECT_EQ(got.at("ZQ/OLDNOTES.TXT").bytes, old_notes) << "no rule touches the user's own file";
  // The new ZQ.EXE took over the old one's settings: its menu colours, the
  // large model, the old include directory.
  const fs::path zq = dir / "c" / "ZQ" / "ZQ.EXE";
  const zqexe::Layout layout = zqexe::make_image().layout;
  const std::string bytes = read_host(zq);
  EXPECT_EQ(static_cast<unsigned char>(bytes.at(layout.iface_pos.at(3))), 0x4E);
  EXPECT_EQ(bytes.at(layout.config_pos.at(8)), 4);
  EXPECT_EQ(zq_text(zq, 301), "C:\\ZQ\\INCLUDE");
  EXPECT_EQ(mtime(zq), mtime(demo / "all" / "ZQ.EXE")) << "the new executable's own date";
  EXPECT_EQ(log_lines(dir / "log", "exec"),
            (std::vector<std::string>{
                "A:\\UNPACK.COM /r A:\\GFXDEMO.ARC C:\\ZQ", "A:\\UNPACK.COM /r A:\\PLX.ARC C:\\ZQ",
                "A:\\UNPACK.COM /r A:\\ZQSAMPLE.ARC C:\\ZQ", "C:\\ZQ\\CFGMOVER.EXE C:\\ZQ\\ZQ.EXE C:\\ZQ\\ZQ.TMP",
                "C:\\ZQ\\WHELP.COM /FC:\\ZQ\\ZQHELP.ZQH /W"}));
}

TEST(FloppyPlan, ThreeWorkDisksInBEachAskedForAndRecognised) {
  const fs::path dir = fresh_dir("plan-floppy");
  for (const char* w : {"work1", "work2", "work3"}) fs::create_directories(dir / w);
  fs::create_directories(dir / "snaps");
  // CFGMOVER.EXE keeps a copy of the hand-over file, which the run deletes.
  const std::string keep_junk = "CFGMOVER.EXE=sh -c 'cp \"$1\" " + (dir / "junk.copy").string() + "' cfgmover";
  start(dir,
        {{"drive", "A=" + disk_set({"disk1", "disk2", "disk3"})},
         {"readonly", "A"},
         {"drive", "B=" + disk_set({"work1", "work2", "work3"}, dir)},
         {"log", (dir / "log").string()},
         {"exec", keep_junk}},
        "10s key Enter\n"                // work disk 1 for CFGMOVER.EXE
        "20s swap B 3\n21s key Enter\n"  // work disk 3 for ZQHELP.ZQH
        "30s swap A 2\n31s key Enter\n"  // distribution disk 2
        "40s swap B 1\n41s key Enter\n"  // work disk 1 for ZQ.EXE
        "50s swap A 3\n51s key Enter\n"  // distribution disk 3
        "60s swap B 2\n61s key Enter\n"  // work disk 2 for the SYS headers
        "70s swap B 3\n71s key Enter\n"  // work disk 3 for HELLO.C
        "80s swap B 2\n81s key Enter\n"  // work disk 2 for the rest
        "89s snap " +
            (dir / "snaps" / "again").string() +
            "\n90s swap B 1\n91s key Enter\n"  // work disk 1 again, for the end steps
            "100s key Enter\n",                // the final message
        'A', 'B');
  ASSERT_TRUE(install(floppy_plan));

  const std::string again = read_host(dir / "snaps" / "again");
  EXPECT_NE(again.find("Vexel C Work Disk (#1)"), std::string::npos) << again;
  expect_installation(dir / "work1", {{"ZQ.EXE", "ZQ.EXE"}}, {});
  // clang-format off
  std::vector<std::pair<std::string, std::string>> libraries = {
      {"INCLUDE/SYS/STAT.H", "SYS/STAT.H"}, {"INCLUDE/SYS/TIMEB.H", "SYS/TIMEB.H"}, {"INCLUDE/SYS/TYPES.H", "SYS/TYPES.H"}};
  // clang-format on
  for (const char* h : {"STDIO.H", "STDLIB.H", "STRING.H", "ZQDOS.H", "ZQCON.H", "MATH.H", "ZQGFX.H"})
    libraries.push_back({std::string("INCLUDE/") + h, h});
  for (const char* l : {"Q0S.OBJ", "QS.LIB", "NUMS.LIB", "FPSOFT.LIB", "GRAPHICS.LIB"})
    libraries.push_back({std::string("LIB/") + l, l});
  expect_installation(dir / "work2", libraries, {});
  expect_installation(dir / "work3", {{"ZQHELP.ZQH", "ZQHELP.ZQH"}, {"HELLO.C", "HELLO.C"}}, {});
  EXPECT_EQ(read_host(dir / "junk.copy"), "B:\\INCLUDE\r\nB:\\LIB\r\nA:\\\r\ns\r\ne\r\ns\r\ne\r\nDone.");
  EXPECT_EQ(log_lines(dir / "log", "exec"), std::vector<std::string>{"B:\\CFGMOVER.EXE B:\\JUNK.TMP B:\\ZQ.EXE /os"});
}

TEST(FloppyPlan, ADiskThatIsNotBlankIsTheWrongDisk) {
  const fs::path dir = fresh_dir("plan-floppy-wrong");
  write_host(dir / "used" / "LETTER.TXT", "a disk in use");
  fs::create_directories(dir / "work1");
  start(dir,
        {{"drive", "A=" + (demo / "disk1").string()},
         {"readonly", "A"},
         {"drive", "B=" + (dir / "used").string() + "," + (dir / "work1").string()}},
        "10s key Enter\n15s snap " + (dir / "wrong").string() +
            "\n20s key Esc\n25s swap B 2\n26s key Enter\n40s key Esc\n45s key a\n",
        'A', 'B');
  EXPECT_FALSE(install(floppy_plan)) << "aborted at the box for work disk 3";
  EXPECT_NE(read_host(dir / "wrong").find("Wrong disk in drive B:. Press ESC."), std::string::npos)
      << read_host(dir / "wrong");
  EXPECT_EQ(names(listing(dir / "used")), std::vector<std::string>{"LETTER.TXT"}) << "nothing written to it";
  EXPECT_TRUE(fs::exists(dir / "work1" / "CFGMOVER.EXE"));
}

// After a restart, Work Disk #1 is the disk that the first run began (disk
// 1 of drive B's set), or a fresh blank one (disk 4). One machine a process:
// a case each.
class FloppyRestart : public ::testing::TestWithParam<int> {};

TEST_P(FloppyRestart, WorkDiskOneIsTheHalfWrittenDiskOrAFreshOne) {
  const int again = GetParam();
  {
    const fs::path dir = fresh_dir("plan-floppy-restart");
    for (const char* w : {"work1", "work2", "work3", "fresh"}) fs::create_directories(dir / w);
    // The first run writes CFGMOVER.EXE on work disk 1, then R at the box
    // for work disk 3; the second run is given disk `again` for work disk 1
    // and aborted at the next box.
    start(dir,
          {{"drive", "A=" + (demo / "disk1").string()},
           {"readonly", "A"},
           {"drive", "B=" + disk_set({"work1", "work2", "work3", "fresh"}, dir)}},
          "10s key Enter\n20s key Esc\n25s key r\n35s swap B " + std::to_string(again) + "\n40s key Enter\n45s snap " +
              (dir / "second").string() +
              "\n50s key Esc\n55s key a\n"
              "200s stop\n",  // ends the test's process should the run wait on
          'A', 'B');
    EXPECT_FALSE(install(floppy_plan)) << "restarted";
    EXPECT_FALSE(abort_flag);
    EXPECT_FALSE(install(floppy_plan)) << "aborted";
    const std::string second = read_host(dir / "second");
    EXPECT_EQ(second.find("Wrong disk"), std::string::npos) << second;
    EXPECT_NE(second.find("Source File Work Disk (#3)"), std::string::npos) << second;
    EXPECT_TRUE(fs::exists(dir / (again == 1 ? "work1" : "fresh") / "CFGMOVER.EXE"));
  }
}
INSTANTIATE_TEST_SUITE_P(FloppyPlan, FloppyRestart, ::testing::Values(1, 4));

TEST(HardDiskPlan, MoreThanTenDirectoriesIsTheFatalReport) {
  const fs::path dir = fresh_dir("plan-eleven");
  write_host(dir / "a" / "INSTALL.EXE", "installer");
  for (const char* d : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) write_host(dir / "a" / d / "F.TXT", d);
  fs::create_directories(dir / "c");
  fs::create_directories(dir / "snaps");
  start(dir, hard_disk_options(dir, (dir / "a").string()),
        "5s snap " + (dir / "snaps" / "fatal").string() + "\n10s key Esc\n", 'A', 'C');
  EXPECT_THROW(install(hard_disk_plan), FatalEnd);
  EXPECT_NE(read_host(dir / "snaps" / "fatal").find("Too many subdirectories: FILEIO, Line #"), std::string::npos)
      << read_host(dir / "snaps" / "fatal");
  EXPECT_TRUE(listing(dir / "c").empty());
}

// --- Whole runs of `kit install`, keys and disks from the script ------------

std::vector<std::string> kit_options(const fs::path& tools_dir) {
  return {"--exec", "UNPACK.COM=" + (tools_dir / "unpack").string(),
          "--exec", "WHELP.COM=" + (tools_dir / "whelp").string(),
          "--exec", "CFGMOVER.EXE=" + (tools_dir / "cfgmover").string()};
}

kittest::Run run_install(const std::string& script, std::vector<std::string> drives) {
  std::vector<std::string> options = kit_options(KIT_TOOLS_DIR);
  options.insert(options.end(), drives.begin(), drives.end());
  return kittest::run_kit("install", script, options);
}

// The screen a script's `snap` wrote, as one text.
std::string snapped(const fs::path& file) { return read_host(file); }

// Welcome, source drive A, then the main menu's line `line` (from 0) and F9.
std::string start_plan(int line) {
  std::string keys = "1s key Enter\n2s key Enter\n";
  for (int i = 0; i < line; ++i) keys += "+100ms key Down\n";
  return keys + "+100ms key Enter\n+100ms key F9\n";
}

TEST(KitInstall, HardDiskWithTheDefaultsFromTheThreeFloppies) {
  const fs::path dir = fresh_dir("kit-hard-defaults");
  fs::create_directories(dir / "c");
  const kittest::Run run =
      run_install(start_plan(0) + "20s swap A\n21s key Enter\n40s swap A\n41s key Enter\n60s key Enter\n",
                  {"--drive", "A=" + disk_set({"disk1", "disk2", "disk3"}), "--drive", "C=" + (dir / "c").string()});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  expect_installation(dir / "c", hard_disk_copied(), hard_disk_made());
  EXPECT_EQ(zq_text(dir / "c" / "ZQ" / "ZQ.EXE", 320), "C:\\ZQ");
}

TEST(KitInstall, HardDiskWithAnotherDirectoryAndTwoModels) {
  const fs::path dir = fresh_dir("kit-hard-edited");
  fs::create_directories(dir / "c");
  // The Vexel C directory becomes C:\VC (the others follow it); the memory
  // models Tiny, Compact, Medium and Huge are switched off.
  const std::string script =
      "1s key Enter\n2s key Enter\n3s key Enter\n"
      "4s key Enter\n5s type C:\\VC\n6s key Enter\n"
      "7s key Down\n+100ms key Down\n+100ms key Down\n+100ms key Down\n+100ms key Down\n+100ms key Down\n"
      "+100ms key Enter\n"
      "9s key Enter\n+100ms key Down\n+100ms key Down\n+100ms key Enter\n+100ms key Down\n+100ms key Enter\n"
      "+100ms key Down\n+100ms key Down\n+100ms key Enter\n+100ms key Esc\n"
      "11s key F9\n60s key Enter\n";
  const kittest::Run run =
      run_install(script, {"--drive", "A=" + (demo / "all").string(), "--drive", "C=" + (dir / "c").string()});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::map<std::string, Listed> got = listing(dir / "c");
  std::set<std::string> libraries;
  for (const auto& [name, file] : got)
    if (name.starts_with("VC/LIB/")) libraries.insert(name.substr(7));
  EXPECT_EQ(libraries, (std::set<std::string>{"Q0S.OBJ", "QS.LIB", "NUMS.LIB", "Q0L.OBJ", "QL.LIB", "NUML.LIB",
                                              "FPSOFT.LIB", "FPHARD.LIB", "GRAPHICS.LIB", "ZQARGS.OBJ"}));
  EXPECT_TRUE(got.count("VC/INCLUDE/SYS/STAT.H"));
  EXPECT_TRUE(got.count("VC/PLX.DOC"));
  EXPECT_EQ(read_host(dir / "c" / "VC" / "VEXELC.CFG"), "-IC:\\VC\\INCLUDE\r\n-LC:\\VC\\LIB\r\n");
  EXPECT_EQ(zq_text(dir / "c" / "VC" / "ZQ.EXE", 301), "C:\\VC\\INCLUDE");
  EXPECT_EQ(zq_text(dir / "c" / "VC" / "ZQ.EXE", 302), "C:\\VC\\LIB");
  EXPECT_FALSE(got.count("VC/JUNK.TMP"));
  EXPECT_FALSE(fs::exists(dir / "c" / "VC" / "DUMMY.DMY"));

  // The customiser shows the directories of the installation in its
  // Options, Directories menu.
  const kittest::Run zqinst = kittest::run_kit("zqinst", "2s key o\n3s key d\n4s stop\n",
                                               {"--drive", "C=" + (dir / "c").string(), "--cd", "C:\\VC"});
  std::string screen;
  for (const std::string& line : zqinst.screen) screen += line + "\n";
  for (const char* shown :
       {"Include directories   C:\\VC\\INCLUDE", "Library directories   C:\\VC\\LIB", "Vexel C directory     C:\\VC "})
    EXPECT_NE(screen.find(shown), std::string::npos) << shown << "\n" << screen;
}

TEST(KitInstall, FloppyDisksFromTheThreeDistributionDisks) {
  const fs::path dir = fresh_dir("kit-floppy");
  for (const char* w : {"work1", "work2", "work3"}) fs::create_directories(dir / w);
  const std::string script = start_plan(2) +
                             "10s key Enter\n20s swap B 3\n21s key Enter\n30s swap A 2\n31s key Enter\n"
                             "40s swap B 1\n41s key Enter\n50s swap A 3\n51s key Enter\n60s swap B 2\n61s key Enter\n"
                             "70s swap B 3\n71s key Enter\n80s swap B 2\n81s key Enter\n90s swap B 1\n91s key Enter\n"
                             "100s key Enter\n";
  const kittest::Run run = run_install(script, {"--drive", "A=" + disk_set({"disk1", "disk2", "disk3"}), "--drive",
                                                "B=" + disk_set({"work1", "work2", "work3"}, dir)});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(names(listing(dir / "work1")), std::vector<std::string>{"ZQ.EXE"}) << "CFGMOVER.EXE deleted at the end";
  const fs::path zq = dir / "work1" / "ZQ.EXE";
  EXPECT_EQ(zq_text(zq, 301), "B:\\INCLUDE");
  EXPECT_EQ(zq_text(zq, 320), "A:\\");
  const std::string bytes = read_host(zq);
  const zqexe::Layout layout = zqexe::make_image().layout;
  EXPECT_EQ(bytes.at(layout.config_pos.at(8)), 1) << "the small model";
  EXPECT_EQ(bytes.at(layout.config_pos.at(202)), 1) << "floating-point emulation";
  EXPECT_EQ(listing(dir / "work2").size(), 15u);
  EXPECT_EQ(names(listing(dir / "work3")), (std::vector<std::string>{"HELLO.C", "ZQHELP.ZQH"}));
}

// The floppy plan from the distribution's disk images onto blank images made
// by `kit disk new` leaves on each work disk what it leaves on directories:
// mcopy reads the same files, byte for byte, and fsck.fat -n finds nothing
// to mend.
TEST(KitInstall, FloppyPlanOntoDiskImagesAsOntoDirectories) {
  const fs::path dir = fresh_dir("kit-floppy-images");
  const std::string script = start_plan(2) +
                             "10s key Enter\n20s swap B 3\n21s key Enter\n30s swap A 2\n31s key Enter\n"
                             "40s swap B 1\n41s key Enter\n50s swap A 3\n51s key Enter\n60s swap B 2\n61s key Enter\n"
                             "70s swap B 3\n71s key Enter\n80s swap B 2\n81s key Enter\n90s swap B 1\n91s key Enter\n"
                             "100s key Enter\n";
  std::string images;
  for (const char* w : {"w1.img", "w2.img", "w3.img"}) {
    ASSERT_EQ(kittest::kit_command({"disk", "new", (dir / w).string()}).exit_code, 0);
    images += (images.empty() ? "" : ",") + (dir / w).string();
  }
  for (const char* w : {"work1", "work2", "work3"}) fs::create_directories(dir / w);
  ASSERT_EQ(run_install(script,
                        {"--drive", "A=" + disk_set({"disk1.img", "disk2.img", "disk3.img"}), "--drive", "B=" + images})
                .exit_code,
            0);
  ASSERT_EQ(run_install(script, {"--drive", "A=" + disk_set({"disk1", "disk2", "disk3"}), "--drive",
                                 "B=" + disk_set({"work1", "work2", "work3"}, dir)})
                .exit_code,
            0);
  for (int i = 1; i <= 3; ++i) {
    const fs::path image = dir / ("w" + std::to_string(i) + ".img"), out = dir / ("out" + std::to_string(i));
    fs::create_directories(out);
    EXPECT_EQ(std::system(("fsck.fat -n " + image.string() + " >/dev/null").c_str()), 0) << image;
    ASSERT_EQ(std::system(("MTOOLS_SKIP_CHECK=1 mcopy -s -n -i " + image.string() + " ::/* " + out.string()).c_str()),
              0);
    std::map<std::string, std::string> got, want;
    for (const auto& [name, file] : listing(out)) got[name] = file.bytes;
    for (const auto& [name, file] : listing(dir / ("work" + std::to_string(i)))) want[name] = file.bytes;
    EXPECT_EQ(got, want) << image;
  }
}

TEST(KitInstall, AbortAtThePendingEscapeEndsWithCodeTwoAndNothingHalfWritten) {
  const fs::path dir = fresh_dir("kit-abort");
  fs::create_directories(dir / "c");
  // ESC typed while the files are copied, then A at "A)bort or R)estart".
  const kittest::Run run =
      run_install(start_plan(0) + "+1ms key Esc\n10s key a\n",
                  {"--drive", "A=" + (demo / "all").string(), "--drive", "C=" + (dir / "c").string()});
  EXPECT_EQ(run.exit_code, 2) << run.stderr_text;
  const std::map<std::string, Listed> got = listing(dir / "c");
  EXPECT_FALSE(got.empty()) << "the abort came after the first files were written";
  EXPECT_LT(got.size(), hard_disk_expected().size());
  for (const auto& [name, file] : got) {
    EXPECT_EQ(name.find(".$$$"), std::string::npos) << name;
    const std::string leaf = fs::path(name).filename().string();
    const fs::path source = name.find("/SYS/") != std::string::npos ? demo / "all" / "SYS" / leaf : demo / "all" / leaf;
    if (fs::exists(source)) {
      EXPECT_TRUE(file.bytes == read_host(source)) << name;
    }
  }
}

TEST(KitInstall, RestartAtTheInsertBoxGoesBackToTheSourceQuestion) {
  const fs::path dir = fresh_dir("kit-restart");
  fs::create_directories(dir / "c");
  // The edited Vexel C directory survives the restart: the second run
  // installs into it.
  const std::string script =
      "1s key Enter\n2s key Enter\n3s key Enter\n4s key Enter\n5s type C:\\VC\n6s key Enter\n7s key F9\n"
      "20s key Esc\n21s key r\n22s snap " +
      (dir / "question").string() +
      "\n23s key Enter\n24s key Enter\n25s key F9\n40s swap A\n41s key Enter\n60s swap A\n61s key Enter\n80s key "
      "Enter\n";
  const kittest::Run run = run_install(
      script, {"--drive", "A=" + disk_set({"disk1", "disk2", "disk3"}), "--drive", "C=" + (dir / "c").string()});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_NE(read_host(dir / "question").find("Enter the SOURCE drive to use:"), std::string::npos)
      << read_host(dir / "question");
  EXPECT_TRUE(fs::exists(dir / "c" / "VC" / "ZQ.EXE"));
  EXPECT_FALSE(fs::exists(dir / "c" / "ZQ"));
}

// A program that ends with a code other than 0 is asked about as one that
// cannot start; after S the run goes on, but takes none of the end steps
// that need it, says that it is not complete and ends with code 1. The
// update then keeps the user's own ZQ.EXE.
TEST(KitInstall, AFailedProgramIsAskedAboutAndTheRunEndsIncomplete) {
  const struct {
    const char* name;
    int line;             // of the main menu: the plan
    const char* program;  // the one that fails
    int questions;        // how often it is asked about
    const char* extra;    // more options, or ""
    const char* answers;  // to the questions before the program's ("" none)
                          // clang-format off
  } cases[] = {
      {"hard-cfgmover", 0, "CFGMOVER.EXE", 1, "", ""},
                          // clang-format on
      {"hard-unpack", 0, "UNPACK.COM", 3, "", ""},
      {"update-cfgmover", 1, "CFGMOVER.EXE", 1, "", ""},
      // The new ZQ.EXE cannot be read (A at the disk error, S at "Could not
      // read"): CFGMOVER finds no ZQ.TMP and fails.
      {"update-unreadable", 1, "", 1, "A:\\ZQ.EXE", "5s key a\n6s key s\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fresh_dir(std::string("kit-failed-") + c.name);
    fs::copy(demo / "old15", dir / "c", fs::copy_options::recursive);
    const std::string old_zq = read_host(dir / "c" / "ZQ" / "ZQ.EXE");
    std::vector<std::string> options = {"--drive", "A=" + (demo / "all").string(), "--drive",
                                        "C=" + (dir / "c").string()};
    for (const std::string tool : {"UNPACK.COM=unpack", "WHELP.COM=whelp", "CFGMOVER.EXE=cfgmover"}) {
      const std::string name = tool.substr(0, tool.find('='));
      options.push_back("--exec");
      options.push_back(name == c.program
                            ? name + "=false"
                            : name + "=" + (fs::path(KIT_TOOLS_DIR) / tool.substr(tool.find('=') + 1)).string());
    }
    if (*c.extra) options.insert(options.end(), {"--bad", c.extra});
    std::string script = start_plan(c.line) + c.answers + "10s snap " + (dir / "question").string() + "\n";
    for (int i = 0; i < c.questions; ++i) script += std::to_string(11 + i) + "s key s\n";
    script += "30s snap " + (dir / "end").string() + "\n31s key Enter\n";
    const kittest::Run run = kittest::run_kit("install", script, options);
    EXPECT_EQ(run.exit_code, 1) << run.stderr_text;
    const std::string question = snapped(dir / "question");
    const std::string program = *c.program ? c.program : "CFGMOVER.EXE";
    EXPECT_NE(question.find("Cannot Execute " + program + ", S)kip file, A)bort?"), std::string::npos) << question;
    const std::string end = snapped(dir / "end");
    EXPECT_NE(end.find("The installation is not complete"), std::string::npos) << end;
    EXPECT_EQ(end.find("success"), std::string::npos) << end;
    EXPECT_EQ(end.find("now installed"), std::string::npos) << end;
    if (c.line == 1) {
      EXPECT_TRUE(read_host(dir / "c" / "ZQ" / "ZQ.EXE") == old_zq) << "the user's ZQ.EXE is kept";
    }
  }
}

// A Vexel C directory whose last component is too long for the
// directories below it is refused in the editor, which opens again; the
// menu stays as it was and can be changed further.
TEST(KitInstall, ADirectoryThatMakesAFollowingPathInvalidIsRefusedInTheEditor) {
  for (const char* typed : {"C:\\COMPILERS2", "\\ZQ\\X.ABCD"}) {
    SCOPED_TRACE(typed);
    const fs::path dir = fresh_dir("kit-long-directory");
    fs::create_directories(dir / "c");
    const std::string script = std::string("1s key Enter\n2s key Enter\n3s key Enter\n4s key Enter\n5s type ") + typed +
                               "\n6s key Enter\n7s snap " + (dir / "refused").string() +
                               "\n8s key Esc\n9s key Esc\n10s snap " + (dir / "menu").string() +
                               "\n11s key Enter\n12s type C:\\VC\n13s key Enter\n14s snap " + (dir / "taken").string() +
                               "\n15s stop\n";
    run_install(script, {"--drive", "A=" + (demo / "all").string(), "--drive", "C=" + (dir / "c").string()});
    EXPECT_NE(snapped(dir / "refused").find("Invalid drive or path.  Press ESC."), std::string::npos)
        << snapped(dir / "refused");
    const std::string menu = snapped(dir / "menu");
    EXPECT_NE(menu.find("Vexel C Directory:            C:\\ZQ "), std::string::npos) << menu;
    EXPECT_NE(menu.find("Header Files Subdirectory:    C:\\ZQ\\INCLUDE"), std::string::npos) << menu;
    EXPECT_NE(snapped(dir / "taken").find("Header Files Subdirectory:    C:\\VC\\INCLUDE"), std::string::npos)
        << snapped(dir / "taken");
  }
}

TEST(KitInstall, UpdateOverTheOldTree) {
  const fs::path dir = fresh_dir("kit-update");
  fs::copy(demo / "old15", dir / "c", fs::copy_options::recursive);
  const kittest::Run run = run_install(start_plan(1) + "60s key Enter\n", {"--drive", "A=" + (demo / "all").string(),
                                                                           "--drive", "C=" + (dir / "c").string()});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_FALSE(fs::exists(dir / "c" / "ZQ" / "ZQ.TMP"));
  EXPECT_EQ(read_host(dir / "c" / "ZQ" / "ZQC.EXE"), read_host(demo / "all" / "ZQC.EXE"));
  std::vector<std::string> execs;
  for (const kittest::LogLine& l : run.events("exec")) execs.push_back(l.args);
  EXPECT_EQ(execs,
            (std::vector<std::string>{
                "A:\\UNPACK.COM /r A:\\GFXDEMO.ARC C:\\ZQ", "A:\\UNPACK.COM /r A:\\PLX.ARC C:\\ZQ",
                "A:\\UNPACK.COM /r A:\\ZQSAMPLE.ARC C:\\ZQ", "C:\\ZQ\\CFGMOVER.EXE C:\\ZQ\\ZQ.EXE C:\\ZQ\\ZQ.TMP",
                "C:\\ZQ\\WHELP.COM /FC:\\ZQ\\ZQHELP.ZQH /W"}));
}

}  // namespace
