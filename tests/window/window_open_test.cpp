// A window that cannot open: with no X server where DISPLAY points, or no
// desktop named at all. A run never goes on without a visible window: it
// falls back with one line when the window was only the default, and fails
// with exit code 2 when the window was asked for.
#ifdef KIT_HAVE_WINDOW
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/kit_run.h"

namespace fs = std::filesystem;

namespace {

// kit with `args` and DISPLAY as given (nullptr: unset), not on a terminal.
kittest::Command kit_on_display(const char* display, const std::vector<std::string>& args) {
  const fs::path board = fs::temp_directory_path() / ("kit-window-open-" + std::to_string(getpid()) + ".board");
  std::vector<std::string> all = {"--board", "sim:" + board.string()};
  all.insert(all.end(), args.begin(), args.end());
  kittest::Environment environment = {
      // Even where SDL is told to use an invisible driver.
      {"SDL_VIDEODRIVER", "offscreen"},
      // SDL's D-Bus connection is never freed by the libraries beneath it;
      // under the sanitizers the kit would report that as its own.
      {"LSAN_OPTIONS", "detect_leaks=0"},
  };
  if (display) environment.emplace_back("DISPLAY", display);
  kittest::Command c = kittest::kit_command(all, environment);
  fs::remove(board);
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
      {":5999",
       {"--display", "window", "--until", "100ms", "ledswitch"},
       2,
       "kit: cannot open a window: cannot reach the desktop at DISPLAY=:5999"},
      {":5999",
       {"--display", "window", "board"},
       2,
       "kit: cannot open a window: cannot reach the desktop at DISPLAY=:5999"},
      {nullptr,
       {"--display", "window", "--until", "100ms", "ledswitch"},
       2,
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

// kit's own chooser and board view choose from the same table of displays
// as a program does, and pass the window over with the same line; with no
// terminal either, the terminal then says why it cannot run.
TEST(WindowOpen, KitsOwnViewsPassTheWindowOverAsAProgramDoes) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"board"}, std::vector<std::string>{}}) {
    const kittest::Command run = kit_on_display(":5999", args);
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.exit_code, 2);
    const std::string first = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(first.rfind("kit: no window (cannot reach the desktop at DISPLAY=:5999", 0), 0u);
    EXPECT_TRUE(first.ends_with("): running in the terminal"));
    EXPECT_NE(run.err.find("kit: the terminal display needs a terminal"), std::string::npos);
  }
}

}  // namespace
#endif
