// DOS's program execution: the log's exec line, the host command of --exec
// with translated paths in the current directory's host directory, its
// output following handle 1, its exit status as the return code; and the
// first read of a --bad file as a critical error.
#include <cstdlib>

#include "dos/host_command.h"
#include "dos/probe.h"
#include "dos_fixture.h"
#include "support/kit_run.h"

namespace {

using namespace dostest;
using kitpc::DosFiles;

// Prints its directory and each argument in <>, then exits with 7.
const std::vector<std::string> shell_command = {"/bin/sh", "-c",
                                                "pwd -P; for a; do printf '<%s>\\n' \"$a\"; done; exit 7", "sh"};

struct Exec : ::testing::Test {
  fs::path base = fresh_dir("dos-exec"), disk = base / "disk", floppy = base / "floppy";
  std::vector<std::string> notes;
  std::unique_ptr<DosFiles> files;

  Exec() {
    write_host(disk / "zq" / "whelp.com", "not run: a DOS program");
    write_host(disk / "zq" / "zqhelp.zqh", "help");
    write_host(disk / "zq" / "other.exe", "");
    write_host(floppy / "unpack.com", "");
    kitpc::DosSetup setup{
        {{'C', {disk.string()}, false, std::nullopt}, {'A', {floppy.string()}, false, std::nullopt}}, 'C', "ZQ"};
    setup.programs = {{"WHELP.COM", shell_command}, {"unpack", {"/no/such/command"}}};
    files = std::make_unique<DosFiles>(setup);
    files->note = [this](const std::string& line) { notes.push_back(line); };
  }

  // Function 4B00h with the command tail `tail`: its DOS error.
  int exec(const std::string& program, const std::string& tail) {
    std::string block(1, static_cast<char>(tail.size()));
    block += tail + "\r";
    kitpc::DosCall c;
    c.ax = 0x4B00;
    c.ds_dx = const_cast<char*>(program.c_str());
    c.command_tail = block.data();
    kitpc::dos_call(*files, c);
    return c.carry ? c.ax : 0;
  }
  int return_code() {
    kitpc::DosCall c;
    c.ax = 0x4D00;
    kitpc::dos_call(*files, c);
    return c.ax;
  }
  std::string host(const fs::path& p) { return fs::canonical(p).string(); }
};

TEST_F(Exec, TheHostCommandGetsHostPathsRunsInTheCurrentDirectoryAndGivesItsStatus) {
  Dos dos(*files);
  ASSERT_EQ(exec("WHELP.COM", " /FC:\\ZQ\\ZQHELP.ZQH /W  a:\\ C:\\ZQ\\NEW.TXT $(touch\tX) A:\\NOPE\\X"), 0);
  EXPECT_EQ(notes, std::vector<std::string>{"exec C:\\ZQ\\WHELP.COM /FC:\\ZQ\\ZQHELP.ZQH /W a:\\ C:\\ZQ\\NEW.TXT "
                                            "$(touch X) A:\\NOPE\\X"});
  const std::string zq = host(disk / "zq");
  // The console's lines end in CR LF; an argument is never a shell's.
  EXPECT_EQ(dos.console, zq + "\r\n</F" + zq +
                             "/zqhelp.zqh>\r\n<"
                             "/W>\r\n<" +
                             host(floppy) + ">\r\n<" + zq + "/NEW.TXT>\r\n<$(touch>\r\n<X)>\r\n<A:\\NOPE\\X>\r\n")
      << dos.console;
  EXPECT_FALSE(fs::exists(disk / "zq" / "X"));
  EXPECT_EQ(return_code(), 7);
  EXPECT_EQ(return_code(), 0);  // DOS gives it once
}

TEST_F(Exec, OutputFollowsHandleOneToNulOrAFile) {
  Dos dos(*files);
  const int nul = dos.open("NUL", 1);
  ASSERT_GT(nul, 4);
  const int saved = static_cast<int>(dos.call(0x4500, nullptr, 1).ax);
  ASSERT_EQ(Dos::error(dos.call(0x4600, nullptr, static_cast<std::uint16_t>(nul), 1)), 0);
  ASSERT_EQ(exec("C:\\ZQ\\WHELP.COM", " one"), 0);
  EXPECT_EQ(dos.console, "");
  EXPECT_EQ(return_code(), 7);

  const int out = dos.create("C:\\OUT.TXT");
  ASSERT_EQ(Dos::error(dos.call(0x4600, nullptr, static_cast<std::uint16_t>(out), 1)), 0);
  ASSERT_EQ(exec("WHELP.COM", " two"), 0);
  ASSERT_EQ(Dos::error(dos.call(0x4600, nullptr, static_cast<std::uint16_t>(saved), 1)), 0);
  dos.close(out);
  EXPECT_EQ(read_host(disk / "OUT.TXT"), host(disk / "zq") + "\n<two>\n");
  EXPECT_EQ(dos.console, "");
}

TEST_F(Exec, UnmappedProgramsEndAtOnceMissingOnesAndUnstartableCommandsFail) {
  const struct {
    const char* program;
    int error;
    std::size_t notes;
  } cases[] = {
      {"OTHER.EXE", 0, 1},             // exists, no command: started and ended, logged
      {"NOPE.COM", 2, 0},              // no such program
      {"C:\\NODIR\\WHELP.COM", 3, 0},  // no such directory
      {"C:\\ZQ", 5, 0},                // a directory
      {"NUL", 2, 0},                   // a device
      {"A:UNPACK.COM", 2, 1},          // the host command cannot be started
  };
  for (const auto& c : cases) {
    notes.clear();
    EXPECT_EQ(exec(c.program, " x"), c.error) << c.program;
    EXPECT_EQ(notes.size(), c.notes) << c.program;
    EXPECT_EQ(return_code(), 0) << c.program;
  }
  EXPECT_EQ(notes, std::vector<std::string>{"exec A:\\UNPACK.COM x"});
  // A host program on the disk is never run in its place.
  write_host(disk / "RUNME.COM", "#!/bin/sh\ntouch \"$0.ran\"\n");
  fs::permissions(disk / "RUNME.COM", fs::perms::owner_all);
  EXPECT_EQ(exec("C:\\RUNME.COM", ""), 0);
  EXPECT_FALSE(fs::exists(disk / "RUNME.COM.ran"));
}

TEST(ExecCommand, CommandWordsSplitOnBlanksWithQuotesAndNothingElse) {
  using W = std::vector<std::string>;
  const struct {
    const char* command;
    std::optional<W> words;
  } cases[] = {
      {"unpack", W{"unpack"}},
      {"  python3  -m\ttool  ", W{"python3", "-m", "tool"}},
      {"sh -c 'echo $1; ls' x", W{"sh", "-c", "echo $1; ls", "x"}},
      {"a\"b c\"d ''", W{"ab cd", ""}},
      {"echo \\ ;|&", W{"echo", "\\", ";|&"}},
      {"'unbalanced", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kitpc::command_words(c.command), c.words) << c.command;
}

TEST(ExecCommand, TheChildHasNoneOfTheVirtualPcsSettings) {
  setenv("KIT_PC_OPTIONS", "display=8:headless", 1);
  std::string out;
  kitpc::HostRun run;
  run.argv = {"/bin/sh", "-c", "echo \"[${KIT_PC_OPTIONS-unset}]\"; exit 3"};
  run.output = [&](std::string_view text) { out += text; };
  EXPECT_EQ(kitpc::run_host_command(run), 3);
  EXPECT_EQ(out, "[unset]\n");
  run.argv = {"/bin/sh", "-c", "kill -TERM $$"};
  EXPECT_EQ(kitpc::run_host_command(run), 128 + 15);
}

// A --bad file: the first read is a critical error 8 on its drive; fail
// gives DOS error 27, retry reads; later reads are good.
TEST(BadFile, TheFirstReadIsASectorNotFoundThatTheHandlerAnswers) {
  const fs::path disk = fresh_dir("dos-bad");
  write_host(disk / "data" / "bad.bin", "payload");
  write_host(disk / "good.bin", "fine");
  for (const kitpc::CriticalAnswer answer : {kitpc::CriticalAnswer::fail, kitpc::CriticalAnswer::retry}) {
    kitpc::DosSetup setup{{{'D', {disk.string()}, false, std::nullopt}}, 'D', ""};
    setup.bad_files = {"d:/DATA/Bad.bin"};
    DosFiles files(setup);
    std::vector<kitpc::CriticalError> seen;
    files.critical = [&](const kitpc::CriticalError& e) {
      seen.push_back(e);
      return answer;
    };
    Dos dos(files);
    EXPECT_EQ(dos.read_file("GOOD.BIN"), "fine");
    const int h = dos.open("\\DATA\\BAD.BIN");
    int error = 0;
    const std::string first = dos.read(h, 100, &error);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].drive, 'D');
    EXPECT_EQ(seen[0].code, 8);
    EXPECT_FALSE(seen[0].writing);
    if (answer == kitpc::CriticalAnswer::fail) {
      EXPECT_EQ(error, kitpc::dos_sector_not_found);
      EXPECT_EQ(dos.read(h, 100), "payload");
    } else {
      EXPECT_EQ(first, "payload");
    }
    dos.close(h);
    EXPECT_EQ(dos.read_file("\\DATA\\BAD.BIN"), "payload");
    EXPECT_EQ(seen.size(), 1u);
  }
  EXPECT_THROW(DosFiles(kitpc::DosSetup{{{'D', {disk.string()}, false, std::nullopt}}, 'D', "", {}, {"E:\\X"}}),
               kitpc::UsageError);
}

}  // namespace

namespace {

using namespace dostest;

// A program executes through spawnl and through 4B00h with intdosx: the
// log's exec lines, the return code, the output gone with handle 1 to NUL.
TEST(ExecProgram, SpawnlAndInterrupt21LogRunAndReturnTheCode) {
  const fs::path base = fresh_dir("exec-program"), disk = base / "disk";
  write_host(disk / "ZQ" / "WHELP.COM", "");
  write_host(disk / "ZQ" / "ZQHELP.ZQH", "");
  const probe::Result run =
      probe::run({"exec"}, {{"drive", "C=" + disk.string()},
                            {"log", (base / "log").string()},
                            {"exec", "whelp.com=sh -c 'echo \"ran in $(pwd -P): $*\"; exit 5' whelp"}});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  EXPECT_EQ(run.out, "spawnl 5\n4b00 0 5\nmissing -1 2\n");
  const std::string zq = fs::canonical(disk / "ZQ").string();
  std::string screen = run.screen;  // its long line wraps at column 80
  std::erase(screen, '\n');
  EXPECT_NE(screen.find("ran in " + fs::canonical(disk).string() + ": /F" + zq + "/ZQHELP.ZQH /W"), std::string::npos)
      << run.screen;
  EXPECT_EQ(run.screen.find("quiet"), std::string::npos) << run.screen;
  const std::string log = dostest::read_host(base / "log");
  EXPECT_NE(log.find(" exec C:\\ZQ\\WHELP.COM /FC:\\ZQ\\ZQHELP.ZQH /W\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" exec C:\\ZQ\\WHELP.COM quiet\n"), std::string::npos) << log;
}

TEST(ExecProgram, BadFileReachesTheProgramsCriticalErrorHandler) {
  const fs::path disk = fresh_dir("bad-program");
  write_host(disk / "bad.bin", "data");
  const probe::Result run = probe::run({"bad"}, {{"drive", "C=" + disk.string()}, {"bad", "C:\\BAD.BIN"}});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  // AH: reading, the data area, fail and retry allowed; AL drive C; DI 8.
  EXPECT_EQ(run.out, "first 27 ah 1e al 2 di 8\nsecond 0 data\n");
}

TEST(ExecProgram, BadExecAndBadOptionsStopTheRunWithOneLine) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--exec", "WHELP.COM=sh 'x"},
                                                  {"--exec", "WHELP.COM=   "},
                                                  {"--exec", "LONGPROGRAM.COM=x"},
                                                  {"--bad", "BAD.BIN"},
                                                  {"--bad", "C:"},
                                                  {"--bad", "Q:\\X"}}) {
    std::vector<std::string> args = {"--display", "headless", "--until", "1s"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("ledswitch");
    const kittest::Command run = kittest::kit_command(args);
    EXPECT_EQ(run.exit_code, 2) << options[1];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
