// The kit command as a user meets it: its errors, its exit codes, its lists.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "catalogue/catalogue.h"
#include "support/kit_run.h"

using kittest::kit_command;
using kittest::run_kit;

// The tests go through two helpers: kit_command takes a whole argument list and gives back both
// output streams, while run_kit plays a script to one program and gives back its log as entries.
// Most cases sit in tables whose rows are run one by one and compared with the expected text and
// exit code. Those codes are the common thread: 0 for success, 2 for refused input, 124 for a run
// stopped by its time limit. Only the demo machine test builds up state on disk, so its steps
// depend on their order.
TEST(KitCommand, BadInputIsOneLineAndExitCodeTwo) {
  // Rows differ in why they fail: unknown words, missing values, paths that are absent or of the
  // wrong kind, options that do not go together, and numbers out of range. /dev/zero never ends,
  // so reading a script has to stop somewhere. 9.3e12s is 9.3e18 microseconds, more than a signed
  // 64-bit count holds (about 9.22e18), while 1000000000.001s would fit easily and is still
  // refused, so the limit on a run is far below overflow.
  const std::vector<std::vector<std::string>> cases = {
      {"--display", "paper", "ledswitch"},
      {"--idle", "7D", "ledswitch"},
      {"--module", "robot", "ledswitch"},
      {"--until", "soon", "ledswitch"},
      {"--frobnicate", "ledswitch"},
      {"--log"},
      {"nosuchprogram"},
      {"--script", "/nonexistent/script", "ledswitch"},
      {"--display", "headless", "--log", "/nonexistent/dir/log", "ledswitch"},
      {"--display", "headless", "--screen", "/nonexistent/dir/s.txt", "ledswitch"},
      {"--display", "headless", "--attrs", "/", "ledswitch"},
      {"--drive", "C=/nonexistent/dir", "ledswitch"},
      {"--drive", "C=/etc/passwd", "ledswitch"},
      {"--cd", "C", "ledswitch"},
      {"--exec", "=cmd", "ledswitch"},
      {"--script", "/dev/zero", "ledswitch"},
      {"--script", "/", "ledswitch"},
      {"--display", "terminal", "--script", "/dev/null", "ledswitch"},
      {"--display", "headless", "board"},
      {"list", "extra"},
      {"--until", "1e300", "ledswitch"},
      {"--until", "9.3e12s", "ledswitch"},
      {"--until", "1e16ms", "ledswitch"},
      {"--until", "99999999999999999999", "ledswitch"},
      {"--until", "1000000000.001s", "ledswitch"},
      {"--until", "inf", "ledswitch"},
      {"--script-speed", "0", "ledswitch"},
      {"--script-speed", "fast", "ledswitch"},
      {"--script-speed", "1001", "ledswitch"},
      {"--script", "/dev/null", "board"},
      {"--display", "headless", "--record", "/nonexistent/dir/session", "ledswitch"},
  };
  for (const auto& args : cases) {
    const auto c = kit_command(args);
    EXPECT_EQ(c.exit_code, 2) << args[0];
    // Exactly one line break: neither silence nor a message followed by usage text will do.
    EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1) << c.err;
    EXPECT_EQ(c.err.rfind("kit: ", 0), 0u) << c.err;
  }
}

TEST(KitCommand, ScriptErrorsNameTheLine) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"0 key Hyper-Q\n", ":1: unknown key 'Hyper-Q'"},
      {"# fine\n100 sw 5 down\n", ":2: sw: expected a switch 0 to 4"},
      {"100 key a\n50 key b\n", ":2: event earlier than the one before it"},
      {"100 jump\n", ":1: unknown event 'jump'"},
      {"abc key a\n", ":1: not a time: abc"},
      {"0 status 0x1FF\n", ":1: status: expected a byte"},
      {"9.2e12s key a\n", ":1: time beyond the longest run"},
      {"999999999s key a\n+999999999s key b\n", ":2: time beyond the longest run"},
      {"100 jump\x1b]0;owned\x07\n", ":1: unknown event 'jump\\x1b]0;owned\\x07'"},
  };
  for (const auto& c : cases) {
    const auto run = run_kit("ledswitch", c.script);
    EXPECT_EQ(run.exit_code, 2) << c.script;
    // Searched for rather than compared whole, because what stands before the colon and line
    // number is not fixed here.
    EXPECT_NE(run.stderr_text.find(c.message), std::string::npos) << run.stderr_text;
  }
}

TEST(KitCommand, UntilEndsTheRunWith124) {
  auto run = run_kit("ledswitch", "", {"--until", "2.5s"});
  EXPECT_EQ(run.exit_code, 124);
  // One entry only: with no input the program writes nothing to the board. It is an ASSERT because
  // the next lines read the first entry.
  ASSERT_EQ(run.log.size(), 1u);
  EXPECT_EQ(run.log[0].word, "stop");
  // 2.5s is 2500 ms, and the tolerance is one microsecond.
  EXPECT_NEAR(run.log[0].time_ms, 2500.0, 0.001);
  // A polling program whose next input comes after the end still ends at it.
  run = run_kit("swmonitor", "5s key A\n", {"--until", "1s"});
  // The key would come at 5 s, so a wait for the next input that ignored the limit would end too
  // late.
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_NEAR(run.log.back().time_ms, 1000.0, 0.001);
  // Without --until a headless run ends at 3600 s, at once in wall time.
  run = run_kit("ledswitch", "");
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_NEAR(run.log.back().time_ms, 3600000.0, 0.001);
}

TEST(KitCommand, ListHelpAndProgramHelp) {
  auto c = kit_command({"list"});
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_NE(c.out.find("ledswitch"), std::string::npos);
  EXPECT_NE(c.out.find("stepswitch"), std::string::npos);
  c = kit_command({"--help"});
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_NE(c.out.find("--display window|terminal|headless"), std::string::npos);
  c = kit_command({"-h"});
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_NE(c.out.find("--display window|terminal|headless"), std::string::npos);
  c = kit_command({"ledswitch", "--help"});
  EXPECT_EQ(c.exit_code, 0);
  EXPECT_NE(c.out.find("SW0"), std::string::npos);
  EXPECT_NE(c.out.find("Board module: leds"), std::string::npos);
  EXPECT_EQ(c.out.find("Idle bits"), std::string::npos);  // ledswitch looks at single bits
}

TEST(KitCommand, ProgramsWrittenForOneIdleFormSayIt) {
  // The rows are matched with their column spacing, so a change of column width in the list has to
  // be made here too.
  const auto list = kit_command({"list"});
  for (const char* line :
       {"counter      leds     idle 7E", "stepmotor    stepper  idle 7E", "project      gate     idle 7F"})
    EXPECT_NE(list.out.find(line), std::string::npos) << line << "\n" << list.out;
  const auto help = kit_command({"stepmotor", "-h"});
  EXPECT_NE(help.out.find("Idle bits: 7E"), std::string::npos) << help.out;
  // The figure follows from the idle form: 0x7E with bit 3 cleared is 0x76, whereas 0x7F would
  // give 0x77.
  EXPECT_NE(help.out.find("SW4 then reads 0x76 and does not end the program"), std::string::npos) << help.out;
}

TEST(KitCommand, StatusOverrideAndAutoReturnToTheSwitches) {
  // A fixed 0xBF status (SW0 and SW1 lines as pressed) starts a left run that
  // passes into the right run after its step; `status auto` gives the
  // switches back, and the right run goes on.
  const auto run = run_kit("ledswitch", "0 status 0xBF\n2500 status auto\n4500 key q\n");
  // The whole list of writes is compared, so an extra or repeated step fails as well. 0001 belongs
  // to the left run; ff80, whose low byte is 80, and then 0040, one place further right, belong to
  // the right run.
  EXPECT_EQ(run.outs(), (std::vector<std::string>{"0001", "ff80", "0040"}));
}

// The kit's options come before the program's name; after it everything is
// the program's, --help aside. Each line: the command, the first line it
// says (on standard output for a success, standard error for a refusal) and
// its exit code.
TEST(KitCommand, ArgumentsBelongToTheKitOrToTheProgram) {
  // KIT_VERSION must be a string literal, since it is joined to "kit " at compile time. After a
  // bare -- the next word is a program's name even if it starts with dashes, which is why
  // --display is then looked up as a program.
  const struct {
    std::vector<std::string> args;
    std::string first_line;
    int exit_code;
  } cases[] = {
      {{"--version"}, "kit " KIT_VERSION, 0},
      {{"-V"}, "kit " KIT_VERSION, 0},
      {{"board", "--help"}, "usage: kit [OPTIONS] board", 0},
      {{"list", "--help"}, "usage: kit list", 0},
      {{"--", "ledswitch", "--help"}, "ledswitch: runs a light along the eight LEDs from the board's switches", 0},
      {{"install", "--help"}, "install: installs the Vexel C compiler package from its distribution disks", 0},
      {{"ledswitch", "--log", "x.log"},
       "kit: ledswitch takes no arguments: put kit's options before the program's name (kit --log x.log ledswitch)",
       2},
      {{"ledswitch", "fast"},
       "kit: ledswitch takes no arguments, not fast (kit ledswitch --help says how it is worked)",
       2},
      {{"ledswich"}, "kit: no program named ledswich; did you mean ledswitch? (kit list shows them)", 2},
      {{"--dispaly", "terminal", "ledswitch"},
       "kit: unknown option --dispaly; did you mean --display? (kit --help lists them)",
       2},
      {{"--modul=leds", "ledswitch"},
       "kit: unknown option --modul=leds; did you mean --module? (kit --help lists them)",
       2},
      {{"--", "--display", "headless"}, "kit: no program named --display (kit list shows them)", 2},
      {{"-x", "ledswitch"}, "kit: unknown option -x (kit --help lists them)", 2},
      {{"--display", "headless"},
       "kit: the chooser needs the window or a terminal, not headless (kit --display headless PROGRAM runs one "
       "program)",
       2},
      {{"board", "leds"}, "kit: kit board takes no arguments, not leds", 2},
      {{"install", "--reset-demo", "now"}, "kit: --reset-demo takes only --yes, not now", 2},
      {{"ledswitch", "--reset-demo"}, "kit: ledswitch has no demo machine to reset (install, zqinst have one)", 2},
  };
  for (const auto& c : cases) {
    const auto run = kit_command(c.args);
    // A success speaks on standard output and a refusal on standard error, so the expected exit
    // code picks the stream.
    const std::string& said = c.exit_code == 0 ? run.out : run.err;
    // If there is no line break, find gives npos and substr returns the whole text, so output
    // without one is compared too.
    EXPECT_EQ(said.substr(0, said.find('\n')), c.first_line) << c.args[0];
    EXPECT_EQ(run.exit_code, c.exit_code) << c.first_line;
  }
}

TEST(KitCommand, ProgramArgumentsReachTheProgram) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kit-args-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string screen = (dir / "screen").string();
  // The installer takes arguments, so -h after its name is handed on to it, whereas stepmotor -h
  // is answered by the kit. The usage text goes to the program's text screen, hence --screen to
  // catch it.
  const auto c = kit_command({"--display", "headless", "--screen", screen, "install", "-h"});
  EXPECT_EQ(c.exit_code, 0) << c.err;
  std::ifstream in(screen);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("INSTALL v1.0", 0), 0u) << first;  // the installer's own usage, not the kit's
  std::filesystem::remove_all(dir);
}

TEST(KitCommand, AProgramFallingBackToHeadlessWithNoScriptSaysSo) {
  // Depends on kit_command giving the kit neither a desktop nor a terminal; with one of them it
  // would not fall back to headless.
  const auto c = kit_command({"ledswitch"});
  EXPECT_EQ(c.exit_code, 124);
  EXPECT_EQ(c.err,
            "kit: no desktop and no terminal: running headless with no script, so ledswitch ends at once "
            "(--script FILE plays one)\n");
}

TEST(KitCommand, ResetDemoPutsTheDemoMachineBackAsNew) {
  namespace fs = std::filesystem;
  // XDG_DATA_HOME must be set for this test process, and the kit must see the same value, or the
  // two would look at different folders.
  const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "kit" / "zqinst";
  // Clears what an earlier run left, as the first message is expected to say "(there was none)".
  fs::remove_all(folder);
  auto c = kit_command({"zqinst", "--reset-demo"});
  EXPECT_EQ(c.exit_code, 0) << c.err;
  EXPECT_EQ(c.out, "kit: zqinst's demo machine is made afresh in " + folder.string() + " (there was none)\n");
  ASSERT_TRUE(fs::exists(folder / "ZQ.EXE"));
  // The size as new, kept to show after the second reset that the appended text is gone.
  const auto first_start = fs::file_size(folder / "ZQ.EXE");
  // The temporary stream closes at the end of the statement, so the change is on disk before the
  // kit runs again.
  std::ofstream(folder / "ZQ.EXE", std::ios::app) << "changed by a customisation";
  // A file that is not part of the demo machine: the reset has to name it in its report and remove
  // it.
  std::ofstream(folder / "NOTES.TXT") << "mine\n";

  // Off a terminal it asks for --yes and leaves everything as it was.
  c = kit_command({"zqinst", "--reset-demo"});
  EXPECT_EQ(c.exit_code, 2);
  EXPECT_EQ(c.err, "kit: --reset-demo replaces " + folder.string() + ": add --yes to do it without asking\n");
  EXPECT_TRUE(fs::exists(folder / "NOTES.TXT"));

  c = kit_command({"zqinst", "--reset-demo", "--yes"});
  EXPECT_EQ(c.exit_code, 0) << c.err;
  // The report names just the two files this test touched, so the user can see what was lost.
  EXPECT_EQ(c.out,
            "kit: zqinst's demo machine is as on first start: replaced " + folder.string() + " (NOTES.TXT, ZQ.EXE)\n");
  EXPECT_FALSE(fs::exists(folder / "NOTES.TXT"));
  EXPECT_EQ(fs::file_size(folder / "ZQ.EXE"), first_start);
  // No folder with the ending .old may stay beside the new one once the reset has succeeded.
  EXPECT_FALSE(fs::exists(folder.string() + ".old"));
}

// A figure the list gives for a program ("4000 ms a step") is the one its
// help gives: the two never tell a student different things.
TEST(KitCommand, TheListsStepFiguresAreTheHelps) {
  // "N ms" just before "a step", "each step" or "a half step".
  const auto step_figure = [](const std::string& text) -> std::string {
    for (const char* after : {" ms a step", " ms each step", " ms a half step"}) {
      const std::size_t at = text.find(after);
      if (at == std::string::npos) continue;
      std::size_t start = at;
      while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
      // With no digit before the phrase, start has not moved and the next phrase is tried.
      if (start < at) return text.substr(start, at - start) + " ms";
    }
    return "";
  };
  for (const kitpc::ProgramInfo& p : kitpc::catalogue()) {
    const std::string summary(p.summary), help(p.help);
    const std::string figure = step_figure(summary);
    // Most of the work is skipped for a summary without a figure; if none had one, this loop would
    // check nothing, so the project check after it pins down one known case.
    if (figure.empty()) continue;
    EXPECT_NE(help.find(figure), std::string::npos) << p.name << ": " << summary;
  }
  const auto project = kit_command({"project", "--help"});
  EXPECT_NE(project.out.find("project: opens and closes the gate model from a mouse menu, 4000 ms a step"),
            std::string::npos)
      << project.out;
}
