// The kit's terminal views in a pseudo-terminal, as a user's terminal sees
// them: the modes they set and put back, what they write, how they end.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "display/terminal/terminal_renderer.h"
#include "machine/config.h"
#include "ports/board_store.h"
#include "support/kit_run.h"

namespace {

namespace fs = std::filesystem;

// A program of the virtual PC started without kit: its executable, and the
// virtual PC's options as kit hands them over.
struct Direct {
  std::string executable;
  kitpc::Config config;
};

// `kit ARGS` on a pseudo-terminal of the given size. The test keeps the
// terminal's own side open to look at its modes.
class PtyKit {
 public:
  // With `job_control` kit runs as a shell's job would: in a process group
  // of its own in the foreground, its parent in the same session, so that a
  // stop does stop it. The parent says "[kit stopped]" on the terminal when
  // it does, and ends as kit ended.
  PtyKit(const std::vector<std::string>& args, int columns = 80, int rows = 25, bool job_control = false,
         const Direct& direct = {}) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &terminal_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    std::vector<std::string> all = {direct.executable.empty() ? (kittest::bin_dir() / "kit").string()
                                                              : direct.executable};
    const std::string options = kitpc::encode_options(direct.config);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pid_pipe[2];
    if (pipe(pid_pipe) != 0) throw std::runtime_error("pipe");
    child_ = fork();
    if (child_ == 0) {
      close(master_);
      close(pid_pipe[0]);
      setsid();
      ioctl(terminal_, TIOCSCTTY, 0);
      for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal_, fd);
      close(terminal_);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      if (!direct.executable.empty()) setenv(kitpc::options_variable, options.c_str(), 1);
      if (!job_control) {
        pid_t self = getpid();
        (void)!::write(pid_pipe[1], &self, sizeof self);
        close(pid_pipe[1]);
        execv(argv[0], argv.data());
        _exit(127);
      }
      const pid_t job = fork();
      if (job == 0) {
        signal(SIGTTOU, SIG_IGN);
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
      }
      setpgid(job, job);
      (void)!::write(pid_pipe[1], &job, sizeof job);
      close(pid_pipe[1]);
      for (int status = 0;;) {
        if (waitpid(job, &status, WUNTRACED) < 0) _exit(126);
        if (WIFSTOPPED(status)) {
          (void)!::write(STDOUT_FILENO, "[kit stopped]", 13);
          continue;
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      }
    }
    close(pid_pipe[1]);
    if (::read(pid_pipe[0], &kit_, sizeof kit_) != sizeof kit_) kit_ = -1;
    close(pid_pipe[0]);
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~PtyKit() {
    if (child_ > 0 && !reaped_) {
      if (kit_ > 0 && kit_ != child_) kill(kit_, SIGKILL);
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(terminal_);
  }

  // Reads what the program writes until `done` holds or ten seconds pass.
  bool read_until(const std::function<bool(const std::string&)>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done(output)) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      pollfd fd{master_, POLLIN, 0};
      poll(&fd, 1, 50);
      drain();
    }
    return true;
  }
  bool read_until(const std::string& text) {
    return read_until([&](const std::string& out) { return out.find(text) != std::string::npos; });
  }
  void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  termios modes() const {
    termios t{};
    tcgetattr(terminal_, &t);
    return t;
  }
  // The exit status, reading what comes meanwhile.
  int wait() {
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
      pollfd fd{master_, POLLIN, 0};
      poll(&fd, 1, 20);
      drain();
    }
    drain();
    reaped_ = true;
    return status;
  }
  // kit's own process.
  pid_t pid() const { return kit_; }
  void resize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);  // the terminal sends SIGWINCH to kit
  }

  std::string output;

 private:
  void drain() {
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  }

  int master_ = -1, terminal_ = -1;
  pid_t child_ = -1, kit_ = -1;
  bool reaped_ = false;
};

class TerminalPty : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kit-terminal-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    board_ = (dir_ / "board").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> program(const std::string& name) {
    return {"--display", "terminal", "--board", "sim:" + board_, name};
  }

  fs::path dir_;
  std::string board_;
};

bool raw(const termios& t) { return !(t.c_lflag & (ICANON | ECHO | ISIG)); }
bool cooked(const termios& t) { return (t.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG); }
bool has_reset(const std::string& out) { return out.find(kitpc::terminal_reset_sequence) != std::string::npos; }

TEST_F(TerminalPty, SignalPutsTheTerminalBack) {
  PtyKit kit(program("ledswitch"));
  ASSERT_TRUE(kit.read_until("Delay Time")) << kit.output;
  EXPECT_TRUE(raw(kit.modes()));
  kill(kit.pid(), SIGTERM);
  const int status = kit.wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(cooked(kit.modes()));
  EXPECT_TRUE(has_reset(kit.output));
}

TEST_F(TerminalPty, CtrlCIsAKeyOfTheProgram) {
  // ledswitch ends on any key with exit code 0: Ctrl-C reaches it as a key.
  PtyKit kit(program("ledswitch"));
  ASSERT_TRUE(kit.read_until("Delay Time")) << kit.output;
  kit.type("\x03");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(cooked(kit.modes()));
  EXPECT_TRUE(has_reset(kit.output));
}

TEST_F(TerminalPty, ThreeCtrlCEndAProgramThatTakesNoKeysWith130) {
  PtyKit kit(program("step2ph"));
  ASSERT_TRUE(kit.read_until("\x1b[")) << kit.output;
  kit.type("\x03\x03\x03");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(cooked(kit.modes()));
}

TEST_F(TerminalPty, AProgramWrittenForNoBoardLeavesTheSharedBoardToOthers) {
  // A trainer program holds the shared board file; mousepos, which drives no
  // board, starts beside it and gets as far as its own refusal of the terminal.
  kitpc::BoardStore trainer(kitpc::BoardStore::default_path());
  trainer.claim_for_program();
  PtyKit kit({"--display", "terminal", "mousepos"});
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(kit.output.find("kit: mousepos draws graphics and needs the window display"), std::string::npos)
      << kit.output;
  EXPECT_EQ(kit.output.find("busy"), std::string::npos) << kit.output;
}

TEST_F(TerminalPty, AProgramThatCrashesLeavesItsLastScreenAndSaysWhatEndedIt) {
  Direct d{CRASH_PROBE, {}};
  kitpc::apply_option(d.config, "display", "terminal");
  kitpc::apply_option(d.config, "board", "sim:" + board_);
  kitpc::apply_option(d.config, "log", (dir_ / "log").string());
  PtyKit kit({}, 80, 25, false, d);
  ASSERT_TRUE(kit.read_until("fault")) << kit.output;
  kit.type("x");
  const int status = kit.wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_TRUE(cooked(kit.modes()));
  // The screen stays; the line comes below it, after the terminal is given back.
  const std::size_t below = kit.output.rfind("\x1b[25;1H");
  ASSERT_NE(below, std::string::npos) << kit.output;
  EXPECT_EQ(kit.output.find("\x1b[2J", below), std::string::npos) << "nothing cleared after the last screen";
  EXPECT_NE(kit.output.find("kit: crash_probe ended by signal 11 (Segmentation fault)", below), std::string::npos)
      << kit.output;
  std::ifstream log(dir_ / "log");
  std::string last;
  for (std::string line; std::getline(log, line);) last = line;
  EXPECT_NE(last.find(" exit signal 11"), std::string::npos) << last;
}

TEST_F(TerminalPty, TheKitKeysMenuSwapsADiskAndEndsTheRunWithoutThePrograms) {
  // ledswitch ends on any key: the menu's keys must not reach it.
  fs::create_directories(dir_ / "one");
  fs::create_directories(dir_ / "two");
  std::vector<std::string> args = {"--drive",    "A=" + (dir_ / "one").string() + "," + (dir_ / "two").string(),
                                   "--readonly", "A",
                                   "--log",      (dir_ / "log").string()};
  for (const std::string& a : program("ledswitch")) args.push_back(a);
  PtyKit kit(args);
  ASSERT_TRUE(kit.read_until("Delay Time")) << kit.output;
  kit.type("\x1b[24~");  // F12
  ASSERT_TRUE(kit.read_until("A: 1/2 one ro")) << kit.output;
  ASSERT_TRUE(kit.read_until("1 swap 2 eject")) << kit.output;
  kit.type("1");
  ASSERT_TRUE(kit.read_until("two")) << kit.output;  // only the cells that changed are sent
  kit.type("x");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(cooked(kit.modes()));
  std::ifstream log(dir_ / "log");
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find(" disk A 2\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(" exit "), std::string::npos) << text;
}

// The drive probe in the terminal display, with the two disks one and two
// for A:, a file on the first.
class DriveStrip : public TerminalPty {
 protected:
  Direct probe() {
    fs::create_directories(dir_ / "one");
    fs::create_directories(dir_ / "two");
    std::ofstream(dir_ / "one" / "data.txt") << "data";
    Direct d{DRIVE_PROBE, {}};
    kitpc::apply_option(d.config, "display", "terminal");
    kitpc::apply_option(d.config, "board", "sim:" + board_);
    kitpc::apply_option(d.config, "drive", "A=" + (dir_ / "one").string() + "," + (dir_ / "two").string());
    return d;
  }
  static void end(PtyKit& kit) {
    kit.type("q");
    const int status = kit.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(cooked(kit.modes()));
  }
};

constexpr const char* strip_row = "\x1b[26;1H";
constexpr const char* light_cell = "\x1b[26;12H";  // after "A: 1/2 one "
constexpr const char* square = "\u25A0";

TEST_F(DriveStrip, TheRowBelowTheScreenShowsTheDriveAndItsLightWhileDosWorksOnIt) {
  PtyKit kit({}, 80, 26, false, probe());
  ASSERT_TRUE(kit.read_until([](const std::string& out) {
    const std::size_t row = out.find(strip_row);
    return row != std::string::npos && out.find("A: 1/2 one ", row) != std::string::npos;
  })) << kit.output;
  EXPECT_EQ(kit.output.find(square), std::string::npos) << "the light is out before DOS works on A:";

  kit.output.clear();
  kit.type("r");
  ASSERT_TRUE(kit.read_until([](const std::string& out) {
    const std::size_t cell = out.find(light_cell);
    return cell != std::string::npos && out.find(square, cell) != std::string::npos;
  })) << kit.output;
  EXPECT_NE(kit.output.find("read=4"), std::string::npos) << kit.output;

  // The program waits for a key meanwhile: the light goes out all the same.
  kit.output.clear();
  ASSERT_TRUE(kit.read_until(light_cell)) << kit.output;
  EXPECT_EQ(kit.output.find(square), std::string::npos) << kit.output;
  end(kit);
  const std::size_t below_screen = kit.output.find("\x1b[25;1H");
  ASSERT_NE(below_screen, std::string::npos) << kit.output;
  EXPECT_NE(kit.output.find("\x1b[J", below_screen), std::string::npos) << "the strip is cleared at the end";
}

TEST_F(DriveStrip, ATerminalOfTwentyFiveRowsShowsOnlyTheScreen) {
  PtyKit kit({}, 80, 25, false, probe());
  ASSERT_TRUE(kit.read_until("drive-probe")) << kit.output;
  kit.type("r");
  ASSERT_TRUE(kit.read_until("read=4")) << kit.output;
  end(kit);
  EXPECT_EQ(kit.output.find("\x1b[26;"), std::string::npos) << kit.output;
  EXPECT_EQ(kit.output.find("A: 1/2"), std::string::npos) << kit.output;
}

// The strip names the inserted disk whichever kind it is: an image by its
// file name and the label in its root directory, a directory by its name
// and the label in its .volume.
TEST_F(DriveStrip, TheRowNamesAnImageOrADirectoryWithItsVolumeLabel) {
  const fs::path image = dir_ / "disk1.img", directory = dir_ / "second";
  const kittest::Command made = kittest::kit_command({"disk", "new", image.string(), "--label", "work1"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  fs::create_directories(directory);
  std::ofstream(directory / ".volume") << "SECOND\n";
  const struct {
    std::string set, shown;
  } cases[] = {
      {image.string() + "," + directory.string(), "A: 1/2 disk1.img [WORK1] "},
      {directory.string() + "," + image.string(), "A: 1/2 second [SECOND] "},
  };
  for (const auto& c : cases) {
    Direct d{DRIVE_PROBE, {}};
    kitpc::apply_option(d.config, "display", "terminal");
    kitpc::apply_option(d.config, "board", "sim:" + board_);
    kitpc::apply_option(d.config, "drive", "A=" + c.set);
    PtyKit kit({}, 80, 26, false, d);
    ASSERT_TRUE(kit.read_until([&](const std::string& out) {
      const std::size_t row = out.find(strip_row);
      return row != std::string::npos && out.find(c.shown, row) != std::string::npos;
    })) << c.shown
        << "\n"
        << kit.output;
    end(kit);
  }
}

TEST_F(TerminalPty, TooSmallTerminalIsRefusedBeforeDrawing) {
  for (auto [columns, rows] : {std::pair{79, 25}, std::pair{80, 24}}) {
    PtyKit kit(program("ledswitch"), columns, rows);
    const int status = kit.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(kit.output.find("needs at least 80x25"), std::string::npos) << kit.output;
    EXPECT_EQ(kit.output.find('\x1b'), std::string::npos) << "nothing drawn";
    EXPECT_TRUE(cooked(kit.modes()));
  }
}

TEST_F(TerminalPty, NoTerminalIsRefused) {
  const kittest::Command c = kittest::kit_command(program("ledswitch"));
  EXPECT_EQ(c.exit_code, 2);
  EXPECT_NE(c.err.find("needs a terminal"), std::string::npos) << c.err;
  EXPECT_EQ(c.out, "");
}

TEST_F(TerminalPty, BoardViewLetsGoOfItsSwitchesWhenLeft) {
  kitpc::BoardStore store(board_);
  PtyKit kit({"--board", "sim:" + board_, "board"});
  ASSERT_TRUE(kit.read_until("SW4")) << kit.output;
  kit.type("1");  // SW1 held while the key repeats
  kit.type("$");  // SW4 latched (Shift-4)
  ASSERT_TRUE(kit.read_until([&](const std::string&) {
    const kitpc::BoardState s = store.snapshot();
    return (s.held & 0x02) && (s.toggled & 0x10);
  }));
  EXPECT_EQ(kitpc::status_byte(store.snapshot()) & 0x88, 0x80) << "SW1 reads high, SW4 low";
  kit.type("q");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const kitpc::BoardState s = store.snapshot();
  EXPECT_EQ(s.held, 0) << "nothing stays pressed";
  EXPECT_EQ(s.toggled, 0);
  EXPECT_TRUE(cooked(kit.modes()));
}

// The board view's analyser comes up with `a` in the module's place, with
// the switches below it, and `p` pauses it.
TEST_F(TerminalPty, BoardViewShowsTheAnalyserAndPausesIt) {
  PtyKit kit({"--board", "sim:" + board_, "board"});
  ASSERT_TRUE(kit.read_until("SW4")) << kit.output;
  kit.type("a");
  ASSERT_TRUE(kit.read_until("analyser")) << kit.output;
  ASSERT_TRUE(kit.read_until("S7")) << kit.output;
  kit.type("p");
  ASSERT_TRUE(kit.read_until("paused")) << kit.output;
  kit.type("q");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// With NO_COLOR the board view sends no colour, and its shapes carry what
// the colours did: a lit LED solid, an unlit one an outline; the stepper
// names the coils that are on.
TEST_F(TerminalPty, BoardViewReadsWithoutColour) {
  kitpc::BoardStore store(board_);
  store.update([](kitpc::BoardState& s) {
    kitpc::select_module(s, kitpc::Module::leds);
    s.data = 0x01;
  });
  setenv("NO_COLOR", "1", 1);
  PtyKit kit({"--board", "sim:" + board_, "board"});
  unsetenv("NO_COLOR");
  ASSERT_TRUE(kit.read_until("SW4")) << kit.output;
  // D7 (unlit) comes first, D0 (lit) last on the row.
  const std::size_t unlit = kit.output.find("\u250C\u2500\u2510"), lit = kit.output.find("\u2588\u2588\u2588");
  EXPECT_NE(unlit, std::string::npos) << kit.output;
  EXPECT_NE(lit, std::string::npos) << kit.output;
  EXPECT_LT(unlit, lit);
  store.update([](kitpc::BoardState& s) {
    kitpc::select_module(s, kitpc::Module::stepper);
    s.data = 0x02;
  });
  kit.output.clear();
  ASSERT_TRUE(kit.read_until([](const std::string& out) {
    const std::size_t coils = out.find("coils");
    return coils != std::string::npos && out.find("D1", coils) != std::string::npos;
  })) << kit.output;
  EXPECT_EQ(kit.output.find("off"), std::string::npos) << kit.output;
  kit.type("q");
  kit.wait();
  EXPECT_EQ(kit.output.find("\x1b[0;3"), std::string::npos) << "a colour was sent";
  EXPECT_EQ(kit.output.find("\x1b[0;9"), std::string::npos) << "a colour was sent";
}

// With two floppy drives the menu takes the bottom two rows; a drive's
// letter then a number inserts that disk of its set.
TEST_F(TerminalPty, TheKitMenuShowsBothDrivesAndInsertsADiskByItsNumber) {
  for (const char* disk : {"one", "two", "three", "four", "five"}) fs::create_directories(dir_ / disk);
  std::vector<std::string> args = {
      "--drive", "A=" + (dir_ / "one").string() + "," + (dir_ / "two").string() + "," + (dir_ / "three").string(),
      "--drive", "B=" + (dir_ / "four").string() + "," + (dir_ / "five").string(),
      "--log",   (dir_ / "log").string()};
  for (const std::string& a : program("ledswitch")) args.push_back(a);
  PtyKit kit(args);
  ASSERT_TRUE(kit.read_until("Delay Time")) << kit.output;
  kit.type("\x1b[24~");  // F12
  ASSERT_TRUE(kit.read_until("X end run")) << kit.output;
  // A row for each drive, and the rest on a row of its own where it would
  // not fit within 80 columns after the last drive.
  const std::size_t first = kit.output.find("\x1b[23;1H"), second = kit.output.find("\x1b[24;1H", first),
                    third = kit.output.find("\x1b[25;1H", second);
  ASSERT_NE(first, std::string::npos) << kit.output;
  ASSERT_NE(second, std::string::npos) << kit.output;
  ASSERT_NE(third, std::string::npos) << kit.output;
  EXPECT_NE(kit.output.find("A: 1/3 one", first), std::string::npos) << kit.output;
  EXPECT_NE(kit.output.find("a 1-3 disk", first), std::string::npos) << kit.output;
  EXPECT_NE(kit.output.find("B: 1/2 four", second), std::string::npos) << kit.output;
  EXPECT_NE(kit.output.find("X end run", third), std::string::npos) << kit.output;
  kit.type("a");
  // Only the cells that change are sent, so the question may come in pieces.
  ASSERT_TRUE(kit.read_until("which disk?")) << kit.output;
  kit.type("3");
  ASSERT_TRUE(kit.read_until("three")) << kit.output;
  kit.type("x");
  EXPECT_EQ(WEXITSTATUS(kit.wait()), 130);
  std::ifstream log(dir_ / "log");
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find(" disk A 3\n"), std::string::npos) << text;
}

TEST_F(TerminalPty, ChooserFillsALargerTerminal) {
  PtyKit kit({"--board", "sim:" + board_}, 100, 40);
  ASSERT_TRUE(kit.read_until("Esc, q or Ctrl-C leave")) << kit.output;
  const std::size_t keys_row = kit.output.find("\x1b[40;1H");
  ASSERT_NE(keys_row, std::string::npos) << "the keys on the terminal's last row";
  EXPECT_NE(kit.output.find("Enter run", keys_row), std::string::npos);
  kit.type("q");
  EXPECT_EQ(WEXITSTATUS(kit.wait()), 0);
}

// A session in the terminal, recorded: a switch pressed from the board
// file as a board view does, a disk swapped from the kit menu, a key that
// ends the program. Played again headless, the record gives the same log
// (each event within a few milliseconds of its time) and the same screen.
TEST_F(TerminalPty, ARecordedSessionPlaysAgainHeadlessAlike) {
  fs::create_directories(dir_ / "one");
  fs::create_directories(dir_ / "two");
  const std::vector<std::string> drives = {"--drive", "A=" + (dir_ / "one").string() + "," + (dir_ / "two").string()};
  std::vector<std::string> args = {"--record", (dir_ / "record").string(), "--log", (dir_ / "log").string(),
                                   "--screen", (dir_ / "screen").string()};
  args.insert(args.end(), drives.begin(), drives.end());
  for (const std::string& a : program("ledswitch")) args.push_back(a);
  kitpc::BoardStore store(board_);
  PtyKit kit(args);
  ASSERT_TRUE(kit.read_until("Delay Time")) << kit.output;
  auto latch_reads = [&](std::uint8_t data) {
    return kit.read_until([&](const std::string&) { return store.snapshot().data == data; });
  };
  store.update([](kitpc::BoardState& s) { s.held |= 0x01; });  // SW0: the light runs left
  ASSERT_TRUE(latch_reads(0x01));
  store.update([](kitpc::BoardState& s) { s.held &= ~0x01; });
  kit.type("\x1b[24~");  // F12: the kit menu
  ASSERT_TRUE(kit.read_until("1 swap 2 eject")) << kit.output;
  kit.type("1");
  ASSERT_TRUE(kit.read_until("two")) << kit.output;
  kit.type("\x1b");  // the menu closes
  ASSERT_TRUE(latch_reads(0x02));
  kit.type("q");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::ifstream in(dir_ / "record");
  const std::string record((std::istreambuf_iterator<char>(in)), {});
  for (const char* event : {" sw 0 down\n", " sw 0 up\n", " swap A 2\n", " key q\n"})
    EXPECT_NE(record.find(event), std::string::npos) << event << "\n" << record;
  ASSERT_GE(record.size(), 6u);
  EXPECT_EQ(record.substr(record.size() - 6), " stop\n") << "the record ends with stop";

  const kittest::Run replay = kittest::run_kit("ledswitch", record, drives);
  ASSERT_EQ(replay.exit_code, 0) << replay.stderr_text;
  const std::vector<kittest::LogLine> original = kittest::read_log(dir_ / "log");
  ASSERT_EQ(replay.log.size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(replay.log[i].word + " " + replay.log[i].args, original[i].word + " " + original[i].args) << i;
    EXPECT_NEAR(replay.log[i].time_ms, original[i].time_ms, 20.0) << i << " " << original[i].word;
  }
  EXPECT_EQ(replay.screen, kittest::read_lines(dir_ / "screen"));
}

// Ctrl-F5 is the kit's, not the program's (ledswitch would end on a key):
// a picture of the screen and the panel in the pictures folder, and a line
// on the bottom row that says where.
TEST_F(TerminalPty, CtrlF5TakesAPictureAndSaysWhere) {
  const fs::path pictures = dir_ / "pictures";
  fs::create_directories(pictures);
  const char* before = std::getenv("XDG_PICTURES_DIR");
  const std::string saved = before ? before : "";
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  PtyKit kit(program("ledswitch"));
  if (before) setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
  else unsetenv("XDG_PICTURES_DIR");
  ASSERT_TRUE(kit.read_until("Delay Time")) << kit.output;
  kit.type("\x1b[15;5~");
  ASSERT_TRUE(kit.read_until("picture saved as ")) << kit.output;
  std::vector<fs::path> taken;
  for (const auto& entry : fs::directory_iterator(pictures / "kit")) taken.push_back(entry.path());
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].filename().string().rfind("ledswitch-", 0), 0u) << taken[0];
  EXPECT_EQ(taken[0].extension(), ".png");
  EXPECT_TRUE(kit.read_until(taken[0].filename().string())) << "the line ends with the file's name\n" << kit.output;
  std::ifstream png(taken[0], std::ios::binary);
  std::string magic(8, '\0');
  png.read(magic.data(), 8);
  EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");
  kit.type("q");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A script in the terminal plays on the real clock, here fifty times
// faster: SW0 pressed at 5 s comes at 100 ms. The user's own key ends the
// program long before the script's would.
TEST_F(TerminalPty, AScriptPlaysOnTheRealClockWhileTheUsersKeysCount) {
  std::ofstream(dir_ / "script") << "5000 sw 0 down\n5100 sw 0 up\n500s key x\n";
  std::vector<std::string> args = {"--script", (dir_ / "script").string(), "--script-speed", "50",
                                   "--log",    (dir_ / "log").string()};
  for (const std::string& a : program("ledswitch")) args.push_back(a);
  kitpc::BoardStore store(board_);
  PtyKit kit(args);
  ASSERT_TRUE(kit.read_until([&](const std::string&) { return store.snapshot().data == 0x01; })) << kit.output;
  kit.type("q");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<kittest::LogLine> log = kittest::read_log(dir_ / "log");
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front().word + " " + log.front().args, "out 0378 0001");
  EXPECT_GE(log.front().time_ms, 100.0);
  EXPECT_LT(log.front().time_ms, 1000.0) << "the press came at 5 s / 50";
  EXPECT_EQ(log.back().word + " " + log.back().args, "exit 0");
  EXPECT_LT(log.back().time_ms, 10000.0) << "the user's key ended it, not the script's";
}

TEST_F(TerminalPty, ChooserRunsAProgramAndSaysHowItEnded) {
  PtyKit kit({"--board", "sim:" + board_});
  ASSERT_TRUE(kit.read_until("ledswitch")) << kit.output;
  kit.type("l\r");  // the first program whose name starts with l
  ASSERT_TRUE(kit.read_until("Delay Time")) << kit.output;
  kit.type("x");
  ASSERT_TRUE(kit.read_until("ledswitch ended with exit code 0")) << kit.output;
  EXPECT_TRUE(raw(kit.modes())) << "the menu has the terminal again";
  kit.type("q");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(cooked(kit.modes()));
}

// The three full-screen views of the kit in a terminal: a program in the
// terminal display, the chooser and the board view.
struct View {
  const char* name;
  std::vector<std::string> args;  // after --board sim:FILE
  const char* ready;              // on the screen once drawn
  const char* leave;              // the key that ends it with exit code 0
  bool alternate;                 // on a screen of its own
};

std::vector<View> views() {
  return {{"program", {"--display", "terminal", "ledswitch"}, "Delay Time", "x", false},
          {"chooser", {}, "choose a program", "q", true},
          {"board", {"board"}, "SW4", "q", true}};
}

void PrintTo(const View& view, std::ostream* out) { *out << view.name; }

std::string view_name(const ::testing::TestParamInfo<View>& info) { return info.param.name; }

class TerminalView : public TerminalPty, public ::testing::WithParamInterface<View> {
 protected:
  std::vector<std::string> args() {
    std::vector<std::string> all = {"--board", "sim:" + board_};
    all.insert(all.end(), GetParam().args.begin(), GetParam().args.end());
    return all;
  }
  void leave_in_order(PtyKit& kit) {
    kit.type(GetParam().leave);
    const int status = kit.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(cooked(kit.modes()));
  }
};

TEST_P(TerminalView, StoppedItGivesTheTerminalBackAndContinuedItTakesItAgain) {
  PtyKit kit(args(), 80, 25, /*job_control=*/true);
  ASSERT_TRUE(kit.read_until(GetParam().ready)) << kit.output;
  ASSERT_TRUE(raw(kit.modes()));
  kit.output.clear();
  kill(kit.pid(), SIGTSTP);
  ASSERT_TRUE(kit.read_until("[kit stopped]")) << kit.output;
  EXPECT_TRUE(cooked(kit.modes())) << "the shell gets a cooked terminal";
  EXPECT_TRUE(has_reset(kit.output));
  if (GetParam().alternate) {
    EXPECT_NE(kit.output.find("\x1b[?1049l"), std::string::npos) << "the shell's screen back";
  }

  kit.output.clear();
  kill(kit.pid(), SIGCONT);
  ASSERT_TRUE(kit.read_until(GetParam().ready)) << "drawn again whole: " << kit.output;
  ASSERT_TRUE(kit.read_until([&](const std::string&) { return raw(kit.modes()); }));
  leave_in_order(kit);  // keys work again, and are not echoed
  EXPECT_EQ(kit.output.find(GetParam().leave + std::string("\r\n")), std::string::npos);
}

TEST_P(TerminalView, TooSmallMidRunShowsANoticeUntilItIsBigEnough) {
  PtyKit kit(args());
  ASSERT_TRUE(kit.read_until(GetParam().ready)) << kit.output;
  kit.resize(60, 20);
  ASSERT_TRUE(kit.read_until("make the terminal at least 80x25 (it is 60x20)")) << kit.output;
  kit.output.clear();
  kit.resize(100, 30);
  ASSERT_TRUE(kit.read_until(GetParam().ready)) << "drawn again: " << kit.output;
  leave_in_order(kit);
}

TEST_P(TerminalView, CrashRestoresTheTerminal) {
  for (int signal_number : {SIGBUS, SIGSEGV}) {
    PtyKit kit(args());
    ASSERT_TRUE(kit.read_until(GetParam().ready)) << kit.output;
    kit.output.clear();
    kill(kit.pid(), signal_number);
    const int status = kit.wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(cooked(kit.modes()));
    EXPECT_TRUE(has_reset(kit.output)) << kit.output;
    if (GetParam().alternate) {
      EXPECT_NE(kit.output.find("\x1b[?1049l"), std::string::npos);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Views, TerminalView, ::testing::ValuesIn(views()), view_name);

TEST_F(TerminalPty, CtrlCLeavesTheChooser) {
  PtyKit kit({"--board", "sim:" + board_});
  ASSERT_TRUE(kit.read_until("choose a program")) << kit.output;
  kit.type("\x03");
  const int status = kit.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(cooked(kit.modes()));
}

}  // namespace
