// The installer's screens as a user sees them in `kit install`: the main
// menu on the shaded background in each colour set, and a whole
// installation whose end leaves every menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/kit_run.h"

namespace fs = std::filesystem;

namespace {

// A: a floppy without the distribution, B: and C: empty.
struct Disks {
  // The process id keeps simultaneous runs apart. Tests in one process use the same path, so each
  // relies on the destructor of the one before to start with empty drives.
  fs::path root = fs::temp_directory_path() / ("install_screen_run_" + std::to_string(getpid()));
  Disks() {
    for (const char* drive : {"a", "b", "c"}) fs::create_directories(root / drive);
  }
  ~Disks() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // A: is the caller's choice, so that a test can put a distribution there.
  std::vector<std::string> options(const fs::path& a) const {
    return {"--drive", "A=" + a.string(),           "--drive", "B=" + (root / "b").string(),
            "--drive", "C=" + (root / "c").string()};
  }
};

// Welcome: ENTER; the source drive: ENTER (A).
const std::string to_the_main_menu = "100ms key Enter\n+100ms key Enter\n+100ms stop\n";

// The longest line of the menu, 55 characters with its blanks, from which the tests work out the
// width and place of the box.
const std::string update_line = " Update Hard Drive Copy of Vexel C 1.5 to Vexel C 2.01 ";

TEST(InstallerScreens, TheMainMenuOnTheBackgroundInColourSet1) {
  const Disks disks;
  const kittest::Run run = kittest::run_kit("install", to_the_main_menu, disks.options(disks.root / "a"));
  // The script stops the run while the menu is open, and 124 is the exit code of such a stop.
  ASSERT_EQ(run.exit_code, 124) << run.stderr_text;
  // With 55 characters, 40 - 27 puts the left frame in column 13, and 13 + 55 + 1 the right one in
  // column 69.
  const int width = static_cast<int>(update_line.size()), left = 40 - width / 2, right = left + width + 1;
  // Three bytes in UTF-8 but one cell on the screen; the lengths given to text_at count cells.
  const std::string shade = "░";
  const auto shaded = [&](int from, int to, int row) {
    for (int x = from; x <= to; ++x) {
      EXPECT_EQ(run.text_at(x, row, 1), shade) << x << "," << row;
      EXPECT_EQ(run.attr_at(x, row), 0x01) << x << "," << row;
    }
  };
  // The title stays on top; the menu box on the background below it.
  EXPECT_EQ(run.text_at(23, 2, 37), "│ Vexel C 2.01 Installation Utility │");
  shaded(1, 80, 4);
  const std::vector<std::string> box = {
      "┌───────────────────────────────────────────────────────┐",
      "│ Install Vexel C on a Hard Drive                       │",
      "│ Update Hard Drive Copy of Vexel C 1.5 to Vexel C 2.01 │",
      "│ Install Vexel C to a Floppy Drive                     │",
      "└───────────────────────────────────────────────────────┘",
  };
  for (int i = 0; i < 5; ++i) {
    const int row = 5 + i;
    EXPECT_EQ(run.text_at(left, row, width + 2), box[static_cast<std::size_t>(i)]) << row;
    shaded(1, left - 1, row);
    shaded(right + 1, 80, row);
    for (int x = left; x <= right; ++x) {
      // The highlight covers the first line from column 14 to 68, while the frame at either side
      // keeps the menu's attribute.
      const bool bar = row == 6 && x > left && x < right;
      EXPECT_EQ(run.attr_at(x, row), bar ? 0x0F : 0x70) << x << "," << row;
    }
  }
  for (int row = 10; row <= 17; ++row) shaded(1, 80, row);
  EXPECT_EQ(
      run.text_at(1, 18, 80), "┌" + [] {
        // 32 and 33 line characters around the 13 of the title make 78, and the two corners fill
        // the 80 columns.
        std::string s;
        for (int i = 0; i < 32; ++i) s += "─";
        s += " Description ";
        for (int i = 0; i < 33; ++i) s += "─";
        return s;
      }() + "┐");
  EXPECT_EQ(run.text_at(1, 19, 80), "│ Install Vexel C onto a system that has a hard drive.  This option assumes    │");
  EXPECT_EQ(run.text_at(1, 20, 80), "│ you have at least 2 megabytes of available space on your hard drive.         │");
  EXPECT_EQ(run.text_at(1, 21, 1), "└");
  for (int row = 18; row <= 21; ++row)
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(run.attr_at(x, row), 0x17) << x << "," << row;
  shaded(1, 80, 22);
  shaded(1, 80, 24);
  EXPECT_EQ(run.text_at(1, 25, 80), " F1-Help  ENTER-Select  ESC-Exit" + std::string(48, ' '));
  // A mask for the status line, with k where a key's name stands: F1 in columns 2 and 3, ENTER in
  // 11 to 15, ESC in 25 to 27. Columns past its end count as plain text.
  const std::string keys = " kk       kkkkk         kkk";
  for (int x = 1; x <= 80; ++x) {
    const bool key = x <= static_cast<int>(keys.size()) && keys[static_cast<std::size_t>(x - 1)] == 'k';
    EXPECT_EQ(run.attr_at(x, 25), key ? 0x74 : 0x70) << x;
  }
}

TEST(InstallerScreens, TheMainMenuInTheMonochromeAndBlackAndWhiteSets) {
  const Disks disks;
  // A monochrome adapter; a colour adapter in the black and white mode 2.
  for (const std::vector<std::string>& machine :
       {std::vector<std::string>{"--video", "mda"}, std::vector<std::string>{"--mode", "2"}}) {
    std::vector<std::string> options = disks.options(disks.root / "a");
    // Both machines have to show the same attributes, so one list of expected values serves the
    // two passes.
    options.insert(options.end(), machine.begin(), machine.end());
    const kittest::Run run = kittest::run_kit("install", to_the_main_menu, options);
    ASSERT_EQ(run.exit_code, 124) << run.stderr_text;
    const int left = 40 - static_cast<int>(update_line.size()) / 2;
    EXPECT_EQ(run.attr_at(1, 4), 0x07);         // background
    EXPECT_EQ(run.attr_at(left, 5), 0x07);      // menu
    EXPECT_EQ(run.attr_at(left + 1, 6), 0x70);  // highlight
    EXPECT_EQ(run.attr_at(left + 1, 7), 0x07);  // menu
    EXPECT_EQ(run.attr_at(1, 19), 0x07);        // description
    EXPECT_EQ(run.attr_at(1, 25), 0x07);        // status
    EXPECT_EQ(run.attr_at(2, 25), 0x0F);        // key
    EXPECT_EQ(run.text_at(left, 6, 34), "│ Install Vexel C on a Hard Drive ");
  }
}

TEST(InstallerScreens, AnInstallationRunToItsEndLeavesEveryMenuAndEndsWithCodeZero) {
  const Disks disks;
  // Welcome, source A, the hard-disk menu, F9; the final message waits for a key.
  const std::string script = "100ms key Enter\n+100ms key Enter\n+100ms key Enter\n+100ms key F9\n3000s key Enter\n";
  const kittest::Run run = kittest::run_kit("install", script, disks.options(fs::path(KIT_DEMO_INSTALL_DIR) / "all"));
  // This script has no stop, so the code is the one the installer itself ends with.
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  // The exit code alone would not show that files were written. ZQ is the directory the installer
  // offers when no path is edited.
  EXPECT_TRUE(fs::exists(disks.root / "c" / "ZQ" / "VEXELC.CFG"));
}

}  // namespace
