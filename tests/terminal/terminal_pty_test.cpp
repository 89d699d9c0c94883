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
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/terminal/terminal_renderer.h"
#include "ports/board_store.h"
#include "support/kit_run.h"

namespace {

namespace fs = std::filesystem;

// `kit ARGS` on a pseudo-terminal of the given size. The test keeps the
// terminal's own side open to look at its modes.
class PtyKit {
 public:
  PtyKit(const std::vector<std::string>& args, int columns = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &terminal_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    std::vector<std::string> all = {(kittest::bin_dir() / "kit").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    child_ = fork();
    if (child_ == 0) {
      close(master_);
      setsid();
      ioctl(terminal_, TIOCSCTTY, 0);
      for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal_, fd);
      close(terminal_);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      execv(argv[0], argv.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~PtyKit() {
    if (child_ > 0 && !reaped_) {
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
  pid_t pid() const { return child_; }

  std::string output;

 private:
  void drain() {
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  }

  int master_ = -1, terminal_ = -1;
  pid_t child_ = -1;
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

}  // namespace
