// A window that cannot open: with no X server where DISPLAY points, or no
// desktop named at all. A run never goes on without a visible window: it
// falls back with one line when the window was only the default, and fails
// with exit code 2 when the window was asked for.
#ifdef KIT_HAVE_WINDOW
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/kit_run.h"

namespace fs = std::filesystem;

namespace {

// kit with `args` and DISPLAY as given (nullptr: unset), not on a terminal.
kittest::Command kit_on_display(const char* display, const std::vector<std::string>& args) {
  const fs::path err = fs::temp_directory_path() / ("kit-window-open-" + std::to_string(getpid()));
  std::vector<std::string> all = {(kittest::bin_dir() / "kit").string(), "--board", "sim:" + err.string() + ".board"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::freopen(err.c_str(), "w", stderr);
    if (display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Even where SDL is told to use an invisible driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL's D-Bus connection is never freed by the libraries beneath it;
    // under the sanitizers the kit would report that as its own.
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  kittest::Command c;
  c.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  c.err = text.str();
  fs::remove(err);
  fs::remove(err.string() + ".board");
  return c;
}

struct Case {
  const char* display;  // nullptr: unset
  std::vector<std::string> args;
  int exit_code;
  const char* says;
};

TEST(WindowOpen, AStaleOrMissingDisplaySaysSoInOneLineAndNeverRunsInvisibly) {
  const Case cases[] = {
      // The default display: the run goes on headless (standard output is
      // not a terminal here) and ends at --until.
      {":5999", {"--until", "100ms", "ledswitch"}, 124, "kit: no window (cannot reach the desktop at DISPLAY=:5999"},
      {":5999", {"--display", "window", "--until", "100ms", "ledswitch"}, 2,
       "kit: cannot open a window: cannot reach the desktop at DISPLAY=:5999"},
      {":5999", {"--display", "window", "board"}, 2,
       "kit: cannot open a window: cannot reach the desktop at DISPLAY=:5999"},
      {nullptr, {"--display", "window", "--until", "100ms", "ledswitch"}, 2,
       "kit: cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY is set"},
  };
  for (const Case& c : cases) {
    const kittest::Command run = kit_on_display(c.display, c.args);
    SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)") + ": " + run.err);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err.rfind(c.says, 0), 0u);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line, nothing of SDL's or the driver's";
  }
}

}  // namespace
#endif
