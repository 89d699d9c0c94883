// Pictures of a run: the screen with the board panel beside it, as a
// script's snap and the screenshot key write them, and where they go.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "base/data_directory.h"
#include "display/pixels/picture.h"
#include "display/pixels/run_picture.h"
#include "graphics/png_image.h"
#include "support/kit_run.h"
#include "support/rgb_picture.h"

namespace {

namespace fs = std::filesystem;

using kittest::Picture;
using kittest::read_rgb_png;

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kit-pictures-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A script's `snap` without a file takes the screenshot key's picture. Taken
// in the same moment as the run's last screen, its left part is that
// screen, pixel for pixel; the panel beside it follows the board.
TEST_F(Pictures, ABareSnapIsTheScreenWithTheBoardPanelBesideIt) {
  std::optional<Picture> taken[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path folder = dir_ / ("pictures" + std::to_string(run)), script = folder / "script";
    fs::create_directories(folder);
    std::ofstream(script) << "0 sw 0 down\n100 sw 0 up\n" << (run == 0 ? "999" : "2999") << " snap\n";
    const auto c =
        kittest::kit_command({"--display", "headless", "--script", script.string(), "--until", run == 0 ? "1s" : "3s",
                              "--screen", (folder / "screen.png").string(), "ledswitch"},
                             {{"XDG_PICTURES_DIR", folder.string()}});
    ASSERT_EQ(c.exit_code, 124) << c.err;
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(folder / "kit")) pictures.push_back(entry.path());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].filename().string().rfind("ledswitch-", 0), 0u) << pictures[0];
    EXPECT_EQ(c.err, "kit: picture saved as " + pictures[0].string() + "\n");
    taken[run] = read_rgb_png(pictures[0]);
    ASSERT_TRUE(taken[run]);
  }
  const Picture& first = *taken[0];
  EXPECT_EQ(first.width, kitpc::RunPicture::width);
  EXPECT_EQ(first.height, kitpc::RunPicture::height);
  const auto screen = kitpc::read_png((dir_ / "pictures0" / "screen.png").string());
  ASSERT_TRUE(screen);
  int differing = 0;
  for (int y = 0; y < kitpc::GraphicsScreen::height; ++y)
    for (int x = 0; x < kitpc::GraphicsScreen::width; ++x)
      differing +=
          first.at(x, y) != (kitpc::pc_colour((*screen)[std::size_t(y) * kitpc::GraphicsScreen::width + x]) & 0xFFFFFF);
  EXPECT_EQ(differing, 0);
  // The light moved from D0 to D1: the panel shows it.
  int panel_changes = 0;
  for (int y = 0; y < kitpc::RunPicture::height; ++y)
    for (int x = kitpc::RunPicture::screen_width; x < kitpc::RunPicture::width; ++x)
      panel_changes += first.at(x, y) != taken[1]->at(x, y);
  EXPECT_GT(panel_changes, 0);
}

// $XDG_PICTURES_DIR, from the environment or the user's user-dirs.dirs,
// with kit/ made in it; the kit data directory where there is none.
TEST_F(Pictures, GoToTheUsersPicturesFolderOrElseTheDataDirectory) {
  const fs::path home = dir_ / "home", pictures = home / "Pictures", named = dir_ / "named";
  fs::create_directories(home / ".config");
  fs::create_directories(pictures);
  fs::create_directories(named);
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  struct Case {
    const char* why;
    std::optional<std::string> env_pictures;
    bool user_dirs;
    fs::path expected;
  };
  // The test's own environment comes back afterwards.
  struct Saved {
    std::vector<std::pair<std::string, std::optional<std::string>>> values;
    Saved() {
      for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"})
        values.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    }
    ~Saved() {
      for (const auto& [name, value] : values) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
  } saved;
  const Case cases[] = {
      {"named in the environment", named.string(), true, named / "kit"},
      {"named by user-dirs.dirs", std::nullopt, true, pictures / "kit"},
      {"no pictures folder", std::nullopt, false, dir_ / "data" / "kit"},
      {"a relative name is not taken", "Pictures", false, dir_ / "data" / "kit"},
  };
  for (const Case& c : cases) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    if (c.user_dirs) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", (dir_ / "no-config").c_str(), 1);
    if (c.env_pictures) setenv("XDG_PICTURES_DIR", c.env_pictures->c_str(), 1);
    else unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(kitpc::kit_pictures_directory(), c.expected) << c.why;
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.why;
  }
}

}  // namespace
