// The graphics screen in whole runs of a program: the mode changes in the
// log, the PNG for --screen and snap, and the displays that cannot show it.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "graphics/png_image.h"
#include "support/kit_run.h"

namespace {
// Snapshots land where the script says, so the script names them in full.
std::filesystem::path snap_path(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("graphics-run-" + std::to_string(getpid()) + "-" + name);
}
}  // namespace

TEST(GraphicsRun, ModeChangesAreLoggedAndTheScreenFileFollowsTheMode) {
  // mousepos opens the graphics screen and closes it again at its key.
  const auto snap = snap_path("mousepos.png");
  const auto run = kittest::run_kit("mousepos", "1000 snap " + snap.string() + "\n2000 key x\n");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const auto graph = run.events("graph"), text = run.events("text");
  ASSERT_EQ(graph.size(), 1u);
  EXPECT_EQ(graph[0].args, "640x480");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].args, "3");
  EXPECT_GE(text[0].time_ms, 2000.0);
  EXPECT_TRUE(kitpc::read_png(snap.string()).has_value());  // in graphics mode: a PNG
  std::filesystem::remove(snap);
  EXPECT_EQ(run.screen.size(), 25u);  // back in text mode: the text
}

TEST(GraphicsRun, TheEndScreenOfARunInGraphicsModeIsAPng) {
  const auto run = kittest::run_kit("trainpanel", "3000 stop\n");
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(run.events("stop").size(), 1u);
  const auto end = kitpc::read_png((run.dir / "screen").string());
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ((*end)[200 * 640 + 30], 2);  // the green ground
}

TEST(GraphicsRun, ATerminalDisplayRefusesAGraphicsProgram) {
  // The terminal display wants a terminal: give the run one.
  int terminal = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::string kit = (kittest::bin_dir() / "kit").string();
    execl(kit.c_str(), kit.c_str(), "--display", "terminal", "mousepos", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(output.find("kit: mousepos draws graphics and needs the window display"), std::string::npos) << output;
}
