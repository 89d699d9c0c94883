// The installer's main flow: its command line, the welcome screen, the
// source-drive question with its critical errors and paths, and the orderly
// end that gives back what the start found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos.h"
#include "install/child_machine.h"
#include "installer.h"
#include "io.h"
#include "questions.h"
#include "symstr.h"
#include "support/kit_run.h"

namespace fs = std::filesystem;
using installtest::Options;
using installtest::run_in_child;
using installtest::snap;

namespace {
// The name alone decides the path, so whatever an earlier run left there is deleted first. A
// second call with the same name empties the directory the first one returned.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A distribution disk and a hard disk with two directories.
struct Disks {
  // The three directories are made by the member initialisers, before the constructor body fills
  // them. Their names are fixed, so making another Disks object empties the directories of one
  // still in use.
  fs::path a = fresh_dir("disk-a"), b = fresh_dir("disk-b"), c = fresh_dir("disk-c");
  Disks() {
    std::ofstream(a / "README") << "disk 1\n";
    fs::create_directories(c / "SUB");
    fs::create_directories(c / "OTHER");
  }
  // Maps the host directories to drives A, B and C; `cd` sets the directory that the run finds as
  // its current one, by default the root of C.
  Options options(const std::string& cd = "C:\\") const {
    return {{"drive", "A=" + a.string()}, {"drive", "B=" + b.string()}, {"drive", "C=" + c.string()}, {"cd", cd}};
  }
};

// Calls the installer's entry point in this process and returns its exit code. The pointers in
// argv refer to the strings in args, so args must not change once they are taken; the closing null
// is not counted in argc.
int install(std::vector<std::string> args = {}) {
  args.insert(args.begin(), "INSTALL");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run_installer(static_cast<int>(args.size()), argv.data());
}

// The row of a snap that holds `text`, or 0.
int row_with(const kittest::Run& shot, const std::string& text) {
  // Rows count from 1, which leaves 0 free for "not found". As the screen vector counts from 0,
  // screen[row] is the line below the one found, and callers use that to read the line under a
  // box's title.
  for (std::size_t i = 0; i < shot.screen.size(); ++i)
    if (shot.screen[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
  return 0;
}

// What the start of a run finds and its end must give back.
struct MachineState {
  // The handlers of interrupts 23h, 1Bh and 24h: DOS's Ctrl-C, the BIOS's Ctrl-Break and DOS's
  // critical error.
  interrupt_handler ctrl_c, ctrl_break, critical;
  int break_checking;
  unsigned drive;
  std::string directory;
  static MachineState now() {
    // The drive and the directory start empty here because their DOS calls return them through
    // pointers, just below.
    MachineState s{getvect(0x23), getvect(0x1B), getvect(0x24), getcbrk(), 0, {}};
    _dos_getdrive(&s.drive);
    // DOS needs 64 bytes for a directory path. Drive 0 in the call means the current drive.
    char cwd[64] = {};
    _dos_getcwd(0, cwd);
    s.directory = cwd;
    return s;
  }
  // The defaulted comparison covers every member, so a field added to the struct is compared too,
  // provided now() fills it.
  bool operator==(const MachineState&) const = default;
};
}  // namespace

// Each argument list here must lead to the usage text: a help switch in several spellings, or too
// many arguments. The lists with one argument run in mode 3 and have their text compared; the
// longer ones run in mode 1 and are checked only for the exit code and an unchanged mode.
TEST(InstallerCommandLine, UsageIsWrittenToStandardOutputAndEndsWithCodeZero) {
  const fs::path dir = fresh_dir("usage");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"/?"}, {"-h"}, {"xH"}, {"a", "b", "c"}, {"/b", "/b", "/b", "/b"}}) {
    // Headless, standard output is the PC's console: the screen shows it. A
    // 40-column mode at the start stays: the usage sets up no screen.
    std::vector<std::string> command = {"--display", "headless",
                                        "--mode",    args.size() == 1 ? "3" : "1",
                                        "--log",     (dir / "log").string(),
                                        "--screen",  (dir / "screen").string(),
                                        "install"};
    command.insert(command.end(), args.begin(), args.end());
    const kittest::Command c = kittest::kit_command(command);
    EXPECT_EQ(c.exit_code, 0) << args[0];
    std::ifstream log(dir / "log");
    const std::string logged((std::istreambuf_iterator<char>(log)), {});
    std::ifstream in(dir / "screen");
    std::vector<std::string> lines;
    // Cuts the trailing blanks of each screen row. On a row of blanks find_last_not_of gives npos,
    // and adding 1 wraps it to 0, so the row becomes the empty string that the checks below
    // expect.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    // The log has a "text" entry for a change of text mode, so finding none shows that the mode
    // was left alone.
    EXPECT_EQ(logged.find(" text "), std::string::npos) << logged;
    if (args.size() > 1) continue;  // 40 columns
    // An assertion and not an expectation, because the lines below index the vector up to 4.
    ASSERT_GE(lines.size(), 5u) << args[0];
    EXPECT_TRUE(lines[0].starts_with("INSTALL v1.0")) << lines[0];
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "USAGE: INSTALL [/b]");
    EXPECT_EQ(lines[3], "  /b - Default to Black and White color set.");
    EXPECT_EQ(lines[4], "");
  }
}

// Tells the colour sets apart by two cells: column 1 of row 12 lies on the shaded background,
// column 40 of row 2 in the title. Exactly one argument, /b in either case and with either switch
// sign, selects the black and white set; on the mda adapter that set is used without it.
TEST(InstallerCommandLine, BlackAndWhiteOnlyChangesTheColourSet) {
  const struct {
    std::string video;
    std::vector<std::string> args;
    int background, title;
  } cases[] = {
      {"vga", {}, 0x01, 0x70},     {"vga", {"/b"}, 0x07, 0x07},       {"vga", {"-B"}, 0x07, 0x07},
      {"vga", {"/x"}, 0x01, 0x70}, {"vga", {"/b", "/b"}, 0x01, 0x70},  // two arguments are ignored
      {"mda", {}, 0x07, 0x07},     {"mda", {"/b"}, 0x07, 0x07},
  };
  for (const auto& c : cases) {
    const kittest::Run run = run_in_child({{"video", c.video}}, "1s stop\n", [&c] { return install(c.args); });
    // The script's stop ends the run while the welcome screen is up, and 124 is the exit code of a
    // run ended that way. The value of install() is never reached.
    EXPECT_EQ(run.exit_code, 124);
    EXPECT_EQ(run.attr_at(1, 12), c.background) << c.video << " " << c.args.size();
    EXPECT_EQ(run.attr_at(40, 2), c.title) << c.video << " " << c.args.size();
  }
}

TEST(InstallerStart, FortyColumnModesBecomeEightyColumnsOfTheSameKind) {
  for (const auto& [mode, switched] : std::vector<std::pair<std::string, std::string>>{{"0", "2"}, {"1", "3"}}) {
    const kittest::Run run = kittest::run_kit("install", "1s stop\n", {"--mode", mode});
    const std::vector<kittest::LogLine> modes = run.events("text");
    ASSERT_FALSE(modes.empty()) << mode;
    // Only the last mode change counts, since that is the mode the installer works in. A start in
    // mode 3 must log no change at all.
    EXPECT_EQ(modes.back().args, switched);
  }
  EXPECT_TRUE(kittest::run_kit("install", "1s stop\n", {"--mode", "3"}).events("text").empty());
}

TEST(InstallerStart, WelcomeScreenInColourSetOne) {
  const kittest::Run run = kittest::run_kit("install", "1s stop\n");
  EXPECT_EQ(run.exit_code, 124);
  // The shaded background, in the background role.
  EXPECT_EQ(run.text_at(1, 4, 3), "░░░");
  EXPECT_EQ(run.attr_at(1, 4), 0x01);
  EXPECT_EQ(run.text_at(80, 24, 1), "░");
  // The title, the notice and the welcome text, each in a centred box.
  EXPECT_EQ(run.text_at(23, 1, 1), "┌");
  // The title is 37 cells wide with its borders, columns 23 to 59, which leaves 22 blank columns
  // to its left and 21 to its right.
  EXPECT_EQ(run.text_at(23, 2, 37), "│ Vexel C 2.01 Installation Utility │");
  EXPECT_EQ(run.attr_at(23, 2), 0x70);
  EXPECT_EQ(run.attr_at(40, 2), 0x70);
  EXPECT_EQ(run.text_at(14, 5, 1), "┌");
  EXPECT_EQ(run.text_at(10, 9, 1), "┌");
  // Five lines of 60 cells. With the borders the box is 62 wide, from column 10 to 71, and it
  // takes rows 9 to 15.
  const std::vector<std::string> welcome = {
      " Welcome to the Vexel C installation program.  This program ",
      " will copy the files needed to install Vexel C on your      ",
      " system.                                                    ",
      "                                                            ",
      "  Press ENTER to continue, ESC to quit.                     ",
  };
  for (std::size_t i = 0; i < welcome.size(); ++i) {
    const int row = 10 + static_cast<int>(i);
    EXPECT_EQ(run.text_at(11, row, 60), welcome[i]) << row;
    EXPECT_EQ(run.attr_at(11, row), 0x70);
    EXPECT_EQ(run.text_at(10, row, 1), "│");
  }
  EXPECT_EQ(run.text_at(10, 15, 1), "└");
  // The status line: key names in the key role.
  EXPECT_EQ(run.text_at(1, 25, 28), " ENTER-Continue  ESC-Cancel ");
  // The cells on both sides of each change of colour: ENTER fills columns 2 to 6 and ESC 18 to 20,
  // so 1, 7, 17 and 21 must already have the plain colour. Column 80 shows that the line is filled
  // to its end.
  const std::vector<std::pair<int, int>> status = {{1, 0x70},  {2, 0x74},  {6, 0x74},  {7, 0x70},  {8, 0x70},
                                                   {17, 0x70}, {18, 0x74}, {20, 0x74}, {21, 0x70}, {80, 0x70}};
  for (const auto& [column, attr] : status) EXPECT_EQ(run.attr_at(column, 25), attr) << column;
}

TEST(InstallerEnd, EscOnTheWelcomeScreenGivesBackWhatTheStartFound) {
  const Disks disks;
  // The machine state can be compared only inside the child, where the installer ran. The lambda
  // therefore turns both checks, exit code 2 and equal state, into its own exit code: 0 for
  // success, 1 for a failure.
  const kittest::Run run = run_in_child(disks.options("C:\\SUB"), "100ms key Esc\n", [] {
    // Break checking is set before the state is taken, so that the comparison is made against a
    // known value.
    setcbrk(1);
    const MachineState before = MachineState::now();
    const int code = install();
    return code == 2 && MachineState::now() == before ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0);
  for (const std::string& line : run.screen) EXPECT_EQ(line, std::string(80, ' '));  // the screen as it was

  // As the user runs it: the same exit code.
  EXPECT_EQ(kittest::run_kit("install", "100ms key Esc\n").exit_code, 2);
}

TEST(InstallerSource, AHardDiskDirectoryIsEditedBehindItsDriveLetterAndTheStartIsGivenBack) {
  const Disks disks;
  // The times with a plus count from the step before, so a step can be added without changing the
  // later ones. Each snap writes a named screen that is read back after the run.
  const std::string script =
      "100ms key Enter\n"  // welcome
      "+100ms key c\n"     // the drive letter, lower case
      "+100ms key Enter\n"
      "+100ms snap @/path\n"  // offered: the directory it has now
      "+100ms type \\NOWHERE\n"
      "+100ms key Enter\n"
      "+100ms snap @/notfound\n"
      "+100ms key Esc\n"  // the box again, with what it had
      "+100ms type \\OTHER\n"
      "+100ms key Enter\n"
      "+100ms snap @/menu\n"
      "+100ms key Esc\n"   // leaves the main menu: the source question again
      "+100ms key Esc\n";  // and ESC there ends the run
  const kittest::Run run = run_in_child(disks.options("C:\\SUB"), script, [] {
    const MachineState before = MachineState::now();
    const int code = install();
    // Code 3 tells wrong drives apart from a wrong end, which gives 1. A hard disk as the source
    // makes A the destination.
    if (source_drive != 'C' || destination_drive != 'A') return 3;
    return code == 0 && MachineState::now() == before ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0);
  const kittest::Run path = snap(run, "path");
  const int row = row_with(path, " Enter the SOURCE Path ");
  // An assertion, because row 0 would make the index row - 1 below run out of the vector.
  ASSERT_NE(row, 0);
  const std::size_t box = path.screen[row - 1].find("┌");
  EXPECT_NE(path.screen[row].find("│C: \\SUB "), std::string::npos) << path.screen[row];  // a blank: no text hidden
  EXPECT_NE(box, std::string::npos);
  EXPECT_NE(row_with(snap(run, "notfound"), " Path not Found. Press ESC "), 0);
  EXPECT_NE(row_with(snap(run, "menu"), " Install Vexel C on a Hard Drive "), 0);
}

TEST(InstallerSource, ARootDirectoryKeepsItsBackslash) {
  const Disks disks;
  // The script stops with the path box still open, so the final screen of the run is the one to
  // check and no snap is needed.
  const kittest::Run run =
      run_in_child(disks.options("C:\\"), "100ms key Enter\n+100ms key C\n+100ms key Enter\n+100ms stop\n",
                   [] { return install(); });
  EXPECT_EQ(run.exit_code, 124);
  const int row = row_with(run, " Enter the SOURCE Path ");
  ASSERT_NE(row, 0);
  // In the root the current directory is just the backslash; it must be offered as such and not as
  // an empty field.
  EXPECT_NE(run.screen[row].find("│C: \\  "), std::string::npos) << run.screen[row];
}

TEST(InstallerSource, AFloppySourceHasTheOtherFloppyAsDestination) {
  const Disks disks;
  for (const auto& [key, source, destination] :
       std::vector<std::tuple<std::string, char, char>>{{"b", 'B', 'A'}, {"A", 'A', 'B'}}) {
    // The first Esc leaves the main menu for the source question and the second ends the run
    // there, which gives exit code 0, unlike Esc on the welcome screen with its 2.
    const std::string script = "100ms key Enter\n+100ms key " + key + "\n+100ms key Enter\n+100ms snap @/menu\n" +
                               "+100ms key Esc\n+100ms key Esc\n";
    const kittest::Run run = run_in_child(disks.options(), script, [s = source, d = destination] {
      const int code = install();
      return code == 0 && source_drive == s && destination_drive == d ? 0 : 1;
    });
    EXPECT_EQ(run.exit_code, 0) << key;
    EXPECT_NE(row_with(snap(run, "menu"), " Install Vexel C on a Hard Drive "), 0) << key;
  }
}

TEST(InstallerSource, AnEmptyDriveIsACriticalErrorToRetryOrAbort) {
  const Disks disks;
  // Goes through both answers with the same drive. Abort refuses the drive and leads back to the
  // question; then the disk is put in while the second error is on the screen, and retry goes on
  // with that same access.
  const std::string script =
      "50ms eject A\n"
      "100ms key Enter\n"   // welcome
      "+100ms key Enter\n"  // drive A, the default
      "+100ms snap @/critical\n"
      "+100ms key a\n"  // abort: the drive is not taken
      "+100ms snap @/invalid\n"
      "+100ms key Esc\n"
      "+100ms snap @/again\n"  // the question again
      "+100ms key Enter\n"
      "+100ms swap A 1\n"
      "+100ms key R\n"  // retried with the disk in: taken
      "+100ms snap @/menu\n"
      "+100ms key Esc\n"
      "+100ms key Esc\n";
  const kittest::Run run = run_in_child(disks.options(), script, [] {
    const int code = install();
    return code == 0 && source_drive == 'A' ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0);
  const std::string question = "Drive A: Not Ready.  A)bort or R)etry?";
  const kittest::Run critical = snap(run, "critical");
  EXPECT_EQ(row_with(critical, question), 14);
  // Works out where a centred box puts the question. It has 38 characters, and 2 more for the
  // box's sides make 40; half is 20, so the text must begin in column 40 - 20 + 1 = 21.
  const int half = (static_cast<int>(question.size()) + 2) / 2;
  EXPECT_EQ(critical.text_at(40 - half + 1, 14, static_cast<int>(question.size())), question);
  EXPECT_EQ(row_with(snap(run, "invalid"), " Invalid Drive. Press ESC "), 14);
  EXPECT_NE(row_with(snap(run, "again"), " Enter the SOURCE drive to use:"), 0);
  // The error box must be gone from the screen once the source question is back.
  EXPECT_EQ(row_with(snap(run, "again"), question), 0);
  EXPECT_NE(row_with(snap(run, "menu"), " Install Vexel C on a Hard Drive "), 0);
}

// A letter without a drive gets the same message as an aborted critical error, but with no retry
// question before it. The first Esc closes the message, the second ends the run at the source
// question.
TEST(InstallerSource, ADriveThatIsNotThereIsInvalid) {
  const Disks disks;
  const kittest::Run run =
      run_in_child(disks.options(),
                   "100ms key Enter\n+100ms key Q\n+100ms key Enter\n+100ms snap @/invalid\n+100ms key Esc\n"
                   "+100ms key Esc\n",
                   [] { return install(); });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(row_with(snap(run, "invalid"), " Invalid Drive. Press ESC "), 14);
}

// Ctrl-C is typed at the source question, past the welcome screen. The abort must still pass
// through the orderly end, so the state is compared here as well as the code.
TEST(InstallerAbort, YesToCtrlCEndsTheRunWithCodeTwo) {
  const Disks disks;
  const kittest::Run run = run_in_child(disks.options("C:\\SUB"),
                                        "100ms key Enter\n+100ms key Ctrl-C\n+100ms snap @/asked\n+100ms key Y\n", [] {
                                          const MachineState before = MachineState::now();
                                          return install() == 2 && MachineState::now() == before ? 0 : 1;
                                        });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(row_with(snap(run, "asked"), "Abort installation? (Y/N)"), 14);
}

TEST(InstallerRestart, RestartAsksForTheSourceAgainAndKeepsTheSymbolsValues) {
  const Disks disks;
  fs::create_directories(disks.c / "EMPTY");  // no distribution: the run asks for its disk
  // Source C:\EMPTY exists but holds no distribution, so F9 leads to a prompt for the first disk,
  // and Esc there opens the abort or restart question. Before that, one option is changed to No,
  // as the value whose survival is tested.
  const std::string script =
      "100ms key Enter\n"
      "+100ms key C\n+100ms key Enter\n+100ms type \\EMPTY\n+100ms key Enter\n"  // source C:\EMPTY
      "+100ms key Enter\n"                                                       // the hard-disk menu
      "+100ms key Down\n+100ms key Down\n+100ms key Down\n+100ms key Down\n+100ms key Down\n"
      "+100ms key Enter\n"  // Unpack Examples: No
      "+100ms key F9\n"     // the run: its first disk is not there
      "+500ms key Esc\n"
      "+100ms snap @/question\n"
      "+100ms key R\n"
      "+100ms snap @/restarted\n"
      "+100ms key Enter\n+100ms key Enter\n"  // drive A, the main menu's first line
      "+100ms snap @/menu\n"
      "+100ms key Esc\n+100ms key Esc\n+100ms key Esc\n";
  const kittest::Run run = run_in_child(disks.options(), script, [] {
    const int code = install();
    // Both request flags must be clear again when the run ends, and the code is 0 because the
    // restarted run was left by Esc at the source question.
    return code == 0 && !restart_requested && !abort_flag ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(row_with(snap(run, "question"), "A)bort or R)estart Installation? ESC to continue."), 0);
  const kittest::Run restarted = snap(run, "restarted");
  EXPECT_NE(row_with(restarted, " Enter the SOURCE drive to use:"), 0);
  EXPECT_EQ(row_with(restarted, "Unpack Examples:"), 0);  // every menu closed
  // The changed option still shows No in the menu opened after the restart, although the source is
  // now drive A.
  EXPECT_NE(row_with(snap(run, "menu"), "Unpack Examples:              No "), 0);
}

TEST(InstallerDemoMachine, WithoutDrivesTheKitDataDirectoryHoldsItsDisksAndKeepsThem) {
  // XDG_DATA_HOME must be set, since a path cannot be made from a null pointer. The folder below
  // it is deleted here so that the first run has to create the disks itself.
  const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "kit" / "install";
  fs::remove_all(folder);
  EXPECT_EQ(kittest::run_kit("install", "1s stop\n").exit_code, 124);
  for (const char* disk : {"dist1", "dist2", "dist3", "work1", "work2", "work3", "hd"})
    EXPECT_TRUE(fs::is_directory(folder / disk)) << disk;
  // The stream is a temporary, closed at the end of this statement, so the file is complete on the
  // host before the next run starts.
  std::ofstream(folder / "hd" / "KEEP.TXT") << "mine\n";
  // The second run finds the hard disk as the first left it: C: is current.
  const kittest::Run run =
      kittest::run_kit("install",
                       "100ms key Enter\n+100ms key C\n+100ms key Enter\n+100ms type \\KEEP.TXT\n+100ms key Enter\n"
                       "+100ms stop\n");
  EXPECT_NE(row_with(run, " Path not Found. Press ESC "), 0);  // a file, not a directory: but there
  EXPECT_TRUE(fs::exists(folder / "hd" / "KEEP.TXT"));

  // A copy cut short by an earlier first start is made again, never kept.
  fs::remove_all(folder / "dist2");
  // Sets up what an interrupted first start leaves: no dist2, but a dist2.part with a file that is
  // not in the distribution.
  fs::create_directories(folder / "dist2.part");
  std::ofstream(folder / "dist2.part" / "HALF.TXT") << "cut short\n";
  EXPECT_EQ(kittest::run_kit("install", "1s stop\n").exit_code, 124);
  EXPECT_FALSE(fs::exists(folder / "dist2.part"));
  // If the partial directory were simply renamed, HALF.TXT would turn up in dist2. Its absence,
  // together with a dist2 that is not empty, shows that the copy was made afresh.
  EXPECT_FALSE(fs::exists(folder / "dist2" / "HALF.TXT"));
  EXPECT_FALSE(fs::is_empty(folder / "dist2"));

  const kittest::Command help = kittest::kit_command({"install", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("three disks, install/dist1 to dist3"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("kit --drive A="), std::string::npos) << help.out;
}
