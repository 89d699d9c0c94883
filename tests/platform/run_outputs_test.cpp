// What a run reads and writes: options handed to the program whatever their
// bytes, outputs checked before anything changes, lost outputs never a
// success, logs that survive a killed run, and the script's rules.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/headless/script.h"
#include "kit/kit_commands.h"
#include "machine/config.h"
#include "api/the_machine.h"
#include "support/kit_run.h"

namespace fs = std::filesystem;
using kittest::kit_command;
using kittest::read_file;
using kittest::run_kit;

namespace {
// The process id in the name keeps test processes running at once apart, and the removal clears
// what an earlier process with the same id left. Each test removes its directory at its end, so an
// ASSERT that returns early leaves it behind.
fs::path scratch_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("kit-outputs-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// a following run reads it.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

TEST(Options, EveryByteOfAValueReachesTheProgramAndNoOther) {
  const fs::path dir = scratch_dir("inject");
  // Were the value cut at the 0x1f byte, the rest would read as a second until option and the run
  // would end at 1 ms instead of 2 s.
  const std::string log = (dir / "run\x1funtil=1ms").string();
  const auto c = kit_command({"--display", "headless", "--log", log, "--until", "2s", "ledswitch"});
  EXPECT_EQ(c.exit_code, 124) << c.err;
  EXPECT_EQ(read_file(log), "2000.000 stop\n");  // not ended at 1 ms
  fs::remove_all(dir);
}

TEST(Options, EncodedSettingsDecodeToThemselvesAndMalformedOnesAreRefused) {
  kitpc::Config c;
  c.display = kitpc::DisplayKind::headless;
  // The length is given because the text holds a NUL, where a plain literal would end and lose the
  // last two bytes. The literal is split after \x1f because the b that follows is a hex digit and
  // would join the escape.
  c.log = std::string(
      "a\x1f"
      "b=3:c\n\0d",
      10);
  c.until_us = kitpc::max_time_us;
  c.readonly = "AB";
  c.exec = {{"ZQ.EXE", "echo a=b, c"}};
  c.profile = {kitpc::Module::stepper, true, 0x06};
  const kitpc::Config d = kitpc::decode_options(kitpc::encode_options(c));
  EXPECT_EQ(d.log, c.log);
  EXPECT_EQ(d.until_us, c.until_us);
  EXPECT_EQ(d.readonly, "AB");
  ASSERT_EQ(d.exec.size(), 1u);
  EXPECT_EQ(d.exec[0].command, "echo a=b, c");
  EXPECT_EQ(d.profile.module, kitpc::Module::stepper);
  EXPECT_TRUE(d.profile.console_window);
  EXPECT_EQ(d.profile.idle_low, 0x06);
  // Encoding again also covers what is not compared singly above, such as the program name in
  // exec.
  EXPECT_EQ(kitpc::encode_options(d), kitpc::encode_options(c));
  // A setting is key=length:value, the length counting the value's bytes: log=5:ab promises five
  // and has two, and log=1:a followed by 0x1f has one too many. The last two have correct lengths,
  // so there the value itself must be refused.
  for (const char* bad : {"log", "log=", "log=5:ab", "log=x:ab", "log=2ab", "=1:a", "LOG=1:a", "log=-1:a",
                          "frobnicate=1:a", "log=1:a\x1f", "until=4:soon", "program-idle=2:7D"})
    EXPECT_THROW(kitpc::decode_options(bad), kitpc::UsageError) << bad;
  // The profile is kit's to give: a user cannot name it as an option.
  EXPECT_FALSE(kitpc::is_pc_option("program-idle"));
}

TEST(Outputs, ARefusedRunHasChangedNothing) {
  const fs::path dir = scratch_dir("refused");
  const fs::path keep = dir / "keep.log", script = dir / "s.txt", board = dir / "board";
  write(keep, "kept\n");
  write(script, "0 key a\n");
  const std::string sim = "sim:" + board.string();
  // In the first case the log could be written and only the trace cannot, so every output must be
  // checked before any is emptied. The last case spells the script's path with an extra dot, so
  // comparing the paths as text would miss that they are one file.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--log", keep.string(), "--trace", (dir / "nodir" / "t.vcd").string()}, "--trace: cannot write"},
      {{"--log", keep.string(), "--screen", dir.string()}, "is a directory"},
      {{"--script", script.string(), "--log", script.string()}, "--log: " + script.string() + " is the script"},
      {{"--log", keep.string(), "--trace", keep.string()}, "--log and --trace are the same file"},
      {{"--board", sim, "--log", board.string()}, "is the board file"},
      {{"--log", (kittest::programs_dir() / "ledswitch").string()}, "is the program"},
      {{"--script", script.string(), "--log", (dir / "." / "s.txt").string()}, "is the script"},
  };
  // The board file exists with a module another run chose.
  ASSERT_EQ(kit_command({"--display", "headless", "--board", sim, "--module", "lift", "--until", "1ms", "ledswitch"})
                .exit_code,
            124);
  const std::string board_before = read_file(board);
  for (const auto& c : cases) {
    // The board file was made with lift, so asking for dc here would show in its bytes if a
    // refused run saved its module first.
    std::vector<std::string> args = {"--display", "headless", "--board", sim, "--module", "dc"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("ledswitch");
    const auto run = kit_command(args);
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(read_file(keep), "kept\n") << c.message;
    EXPECT_EQ(read_file(script), "0 key a\n") << c.message;
    EXPECT_EQ(read_file(board), board_before) << c.message;
  }
  fs::remove_all(dir);
}

TEST(Outputs, AnOutputThatCannotBeWrittenFailsTheRun) {
  const fs::path dir = scratch_dir("lost");
  // /dev/full opens normally and fails each write for lack of space, so these errors can't be
  // found by the check before the run. The last case reaches it through a snap in the script
  // instead of an option.
  const struct {
    std::vector<std::string> args;
    std::string script;
    const char* message;
  } cases[] = {
      {{"--log", "/dev/full"}, "", "cannot write the log /dev/full"},
      {{"--trace", "/dev/full"}, "", "cannot write the trace /dev/full"},
      {{"--screen", "/dev/full"}, "", "cannot write /dev/full"},
      {{"--attrs", "/dev/full"}, "", "cannot write /dev/full"},
      {{}, "0 snap /dev/full\n1 key x\n", "cannot write /dev/full"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--display", "headless", "--until", "1s"};
    if (!c.script.empty()) {
      write(dir / "s.txt", c.script);
      args.insert(args.end(), {"--script", (dir / "s.txt").string()});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("ledswitch");
    const auto run = kit_command(args);
    EXPECT_EQ(run.exit_code, 2) << c.message << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;  // said once
  }
  fs::remove_all(dir);
}

TEST(Outputs, TheLogOfAKilledRunKeepsWhatHappened) {
  const fs::path dir = scratch_dir("killed");
  const fs::path log = dir / "run.log";
  // The run is a forked child because the signal has to end the process that holds the machine,
  // which would otherwise be the test itself.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kitpc::Config config;
    config.display = kitpc::DisplayKind::headless;
    config.log = log.string();
    // The machine takes no config argument; it gets its options from this variable, so it must be
    // set before the_machine() is called.
    setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
    kitpc::Machine& machine = kitpc::the_machine();
    machine.log().write(machine.now_us(), "out %04x %04x", 0x378, 1);
    raise(SIGTERM);
    // Reached only if the signal did not end the child; the exit status then fails the WIFSIGNALED
    // check below. _exit keeps the child from running the exit handlers it inherited from the
    // test.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Logging the signal must not swallow it: the parent still has to see a death by SIGTERM, not an
  // ordinary exit.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(read_file(log), "0.000 out 0378 0001\n0.000 exit signal 15\n");  // and how it ended
  fs::remove_all(dir);
}

TEST(Outputs, ScreenNamedPngIsAPictureInTextModeToo) {
  const fs::path dir = scratch_dir("png");
  const auto c =
      kit_command({"--display", "headless", "--until", "1s", "--screen", (dir / "s.png").string(), "ledswitch"});
  EXPECT_EQ(c.exit_code, 124) << c.err;
  // These eight bytes are the signature each PNG file starts with; a text dump would fail here.
  EXPECT_EQ(read_file(dir / "s.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  fs::remove_all(dir);
}

TEST(Outputs, AConsoleWindowProgramLogsItsExitBeforeTheWindowCloses) {
  const auto run = run_kit("winswcheck", "0 key x\n2s stop\n");
  EXPECT_EQ(run.exit_code, 124);
  // Asserted first because size() - 2 wraps to a huge index when the log has fewer than two lines.
  ASSERT_GE(run.log.size(), 2u);
  EXPECT_EQ(run.log[run.log.size() - 2].word, "exit");
  EXPECT_EQ(run.log.back().word, "stop");
}

TEST(Script, CommentsStartAtAHashAfterWhiteSpace) {
  // Joins the characters of all events the line parses to, so a line that types nothing gives an
  // empty string.
  const auto typed = [](const std::string& line) {
    std::string text;
    for (const kitpc::ScriptEvent& e : kitpc::parse_script(line, "s")) text += static_cast<char>(e.key.ch);
    return text;
  };
  EXPECT_EQ(typed("100 type a#b  # note\n"), "a#b");
  EXPECT_EQ(typed("100 type a  b \n"), "a  b");  // white space at the end of a line is not typed
  // The first hash is the key's own argument, though white space stands before it; only the second
  // starts a comment. With type, as in #x below, a hash after white space leaves nothing to type.
  EXPECT_EQ(typed("100 key #  # the hash key\n"), "#");
  EXPECT_EQ(typed("100 key q # note\n"), "q");
  EXPECT_EQ(typed("# all a comment\n100 type #x\n"), "");
  EXPECT_THROW(kitpc::parse_script("100 key q extra\n", "s"), kitpc::UsageError);
}

TEST(Script, TheProgramReadsTheScriptThatWasChecked) {
  const fs::path dir = scratch_dir("handover");
  const fs::path script = dir / "s.txt";
  write(script, "100 key a\n");
  kitpc::Config config;
  config.script = script.string();
  // After this call config.script must lead load_script to the text already read, not to the file
  // on disk, which is rewritten next.
  kitpc::hand_over_script(config, kitpc::read_script_file(config.script));
  write(script, "100 jump\n");  // changed after the check
  const auto events = kitpc::load_script(config.script);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key.ch, 'a');
  fs::remove_all(dir);
}

TEST(Messages, InputIsRepeatedWithItsControlCharactersEscaped) {
  // Well-formed UTF-8 alone is not enough to pass: c2 9b is a valid character but a control, so
  // both its bytes are escaped. Escaping the newline as \x0a keeps a message on one line.
  const struct {
    std::string in, shown;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"a\x1b]0;t\x07z", "a\\x1b]0;t\\x07z"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 stays readable
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},  // a C1 control does not
      {"\xff\x7f\n", "\\xff\\x7f\\x0a"},
      {"\xe2\x82", "\\xe2\\x82"},  // a cut character
  };
  for (const auto& c : cases) EXPECT_EQ(kitpc::printable(c.in), c.shown) << c.shown;
  // A lead byte that ends the text is not read past (one character typed).
  const char lone = '\xc2';
  // The view covers a single char with no terminator after it, so looking for a continuation byte
  // would read outside the object.
  EXPECT_EQ(kitpc::printable(std::string_view(&lone, 1)), "\\xc2");
}

// An output that is a FIFO never holds the run up: with no reader it is
// refused in one line; with one, the reader gets what is written.
TEST(RunOutputs, AFifoWithNoReaderIsRefusedAndOneWithAReaderIsWritten) {
  const fs::path dir = scratch_dir("fifo");
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* option : {"--log", "--trace", "--screen", "--attrs"}) {
    const auto c = kit_command({"--display", "headless", "--until", "1s", option, fifo.string(), "ledswitch"});
    EXPECT_EQ(c.exit_code, 2) << option;
    EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1) << c.err;
    EXPECT_NE(c.err.find(fifo.string() + ": a FIFO with no reader"), std::string::npos) << c.err;
  }
  // Without O_NONBLOCK this open would wait for a writer, and the writer is only started below.
  // The reader must be open before the run, or the log is refused as in the loop above.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto c = kit_command({"--display", "headless", "--until", "1s", "--log", fifo.string(), "ledswitch"});
  EXPECT_EQ(c.exit_code, 124) << c.err;
  // The array is zeroed and the read leaves its last byte alone, so the text is always terminated.
  // What the run wrote waits in the FIFO after it ends because the reader is still open.
  char got[256] = {};
  EXPECT_GT(::read(reader, got, sizeof got - 1), 0);
  EXPECT_EQ(std::string(got), "1000.000 stop\n");
  close(reader);
  fs::remove_all(dir);
}
