// The menus as a user works them: `kit zqinst` headless on a stand-in
// ZQ.EXE with scripted keys, checked on the final screen and attributes and
// on the bytes of the file after a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/kit_run.h"
#include "zq_exe.h"
#include "zq_fixture.h"

namespace {

using namespace zqtest;

// A directory of its own holding ZQ.EXE made with `options`, dated in the past.
struct Drive {
  fs::path dir, exe;
  // Positions the generator reports for each item, by code, so that a test can work out which
  // bytes of the file a save should change.
  zqexe::Layout layout;
};
// The process id together with a counter that grows on each call keeps directories apart, both
// between test processes and between the tests of one process.
Drive drive_with(const zqexe::Options& options = {}) {
  static int count = 0;
  Drive d;
  d.dir = fs::temp_directory_path() / ("zq-menus-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  // Process ids come round again, so whatever an earlier process left under the same name is
  // cleared before the directory is made.
  fs::remove_all(d.dir);
  fs::create_directories(d.dir);
  d.exe = d.dir / "ZQ.EXE";
  d.layout = zqexe::write_executable(d.exe, options);
  // With an old date on the file, a save that stamped it with the present time would show up in a
  // comparison of dates.
  set_old_mtime(d.exe);
  return d;
}

// Keys as blank-separated names, one every 20 ms after the start; a word
// "text:ABC" types ABC; "stop" ends the run with the menus as they are.
std::string script_of(const std::string& keys) {
  // The words are split at blanks, so a text to type cannot contain one. "O stop" becomes the
  // three lines "100ms key Home", "+20ms key O" and "+20ms stop".
  std::istringstream words(keys);
  std::string script = "100ms key Home\n", word;  // Home does nothing in the main menu
  while (words >> word) {
    if (word == "stop") script += "+20ms stop\n";
    else if (word.rfind("text:", 0) == 0) script += "+20ms type " + word.substr(5) + "\n";
    else script += "+20ms key " + word + "\n";
  }
  return script;
}

// The directory stands in for drive C, and no file name is passed, so the program has to fall back
// on its default name, ZQ.EXE.
kittest::Run run_on(const Drive& d, const std::string& keys) {
  return kittest::run_kit("zqinst", script_of(keys), {"--drive", "C=" + d.dir.string()});
}

// The run's text from `column` of `row` on, frame lines shown as + - |.
std::string cells(const kittest::Run& run, int column, int row, int length) {
  // A frame character takes several bytes in UTF-8. Reading cell by cell and turning each into one
  // ASCII character keeps one character per column, so the result can be compared with plain
  // literals of the same length.
  std::string out;
  for (int x = column; x < column + length; ++x) {
    const std::string cell = run.text_at(x, row, 1);
    if (cell == "┌" || cell == "┐" || cell == "└" || cell == "┘") out += '+';
    else if (cell == "─") out += '-';
    else if (cell == "│") out += '|';
    else out += cell;
  }
  return out;
}

// Pads on the right, but also cuts a text longer than `width`, since resize works both ways.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

TEST(ZqMenus, TheMainMenuAtStartUpWithItsDisabledItems) {
  zqexe::Options options;
  options.iface_absent = {5};  // no window split: "Resize windows" is disabled
  const Drive d = drive_with(options);
  const kittest::Run run = run_on(d, "stop");
  // 124 is the exit code of a run ended by "stop" with the menus still open. A program that ended
  // by itself, as after a save, gives 0 instead.
  ASSERT_EQ(run.exit_code, 124) << run.stderr_text;
  const std::vector<std::string> frame = {
      "+ Installation Menu +", "|                   |", "| Compile           |", "| Project           |",
      "| Options           |", "| Debug             |", "| Editor commands   |", "| Mode for display  |",
      "| Set colors        |", "| Resize windows    |", "| Quit/save         |", "|                   |",
      "+-------------------+",
  };
  for (int i = 0; i < 13; ++i) {
    // The frame's top line is on row 1 and a blank line follows, so the first item, Compile, is on
    // row 3 and Quit/save on row 11.
    const int row = i + 1;
    EXPECT_EQ(cells(run, 19, row, 21), frame[static_cast<std::size_t>(i)]) << row;
    EXPECT_EQ(run.attr_at(19, row), 0x70) << row;
    if (row == 3) continue;  // the bar
    // An enabled item has its first letter in red on grey (0x74). Row 10 is "Resize windows",
    // disabled here, so its letter keeps the plain 0x70.
    const bool enabled = row >= 4 && row <= 11 && row != 10;
    EXPECT_EQ(run.attr_at(21, row), enabled ? 0x74 : 0x70) << row;
    EXPECT_EQ(run.attr_at(22, row), 0x70) << row;
  }
  // The bar fills the whole inside of the box, columns 20 to 38, between the frame columns 19 and
  // 39.
  for (int x = 20; x <= 38; ++x) EXPECT_EQ(run.attr_at(x, 3), 0x0F) << "the bar on Compile";
  // The 32 characters of the title are centred in 80 columns: 24 blanks before and 24 after.
  EXPECT_EQ(run.text_at(1, 25, 80), padded(std::string(24, ' ') + "Vexel C Installation Program 2.0", 80));
}

TEST(ZqMenus, CodeGenerationAsTheProgramShowsIt) {
  zqexe::Options options;
  options.config_absent = {213};  // no "Test stack overflow"
  const Drive d = drive_with(options);
  const kittest::Run run = run_on(d, "O c c stop");
  ASSERT_EQ(run.exit_code, 124) << run.stderr_text;
  // The words of each factory value, as the leaf table gives them.
  const auto byte = [](int code) { return zqexe::factory_config_value(code).at(0); };
  const auto on = [&](int code) { return byte(code) ? "On" : "Off"; };
  // The expected words are worked out from the generator's factory bytes, so a changed factory
  // value changes the expectation with it. A value above 2 for code 202 would make at() throw.
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Calling convention", byte(219) ? "Pascal" : "C"},
      {"Instruction set", byte(200) ? "80186/80286" : "8088/8086"},
      {"Floating point", std::vector<std::string>{"None", "Emulation", "8087/80287"}.at(byte(202))},
      {"Default char type", byte(204) ? "Unsigned" : "Signed"},
      {"Alignment", byte(201) ? "Word" : "Byte"},
      {"Generate underbars", on(226)},
      {"Merge duplicate strings", on(222)},
      {"Standard stack frame", on(220)},
      {"Test stack overflow", "Off"},  // absent: its slot holds nothing
      {"OBJ debug information", byte(23) ? "On" : "Off"},
      {"Line numbers", on(215)},
  };
  EXPECT_EQ(cells(run, 18, 3, 43), "+------------ Code generation ------------+");
  EXPECT_EQ(cells(run, 18, 4, 43), "|" + std::string(41, ' ') + "|");
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int row = 5 + static_cast<int>(i);
    // The parts add up to the box's width: 2 + 28 + 12 + 1 = 43. Names start in column 20 and
    // values in column 48.
    EXPECT_EQ(cells(run, 18, row, 43), "| " + padded(items[i].first, 28) + padded(items[i].second, 12) + "|");
    // Row 5 has the bar, and row 13 is the ninth item, "Test stack overflow", whose code is
    // absent.
    EXPECT_EQ(run.attr_at(20, row), row == 13 ? 0x70 : row == 5 ? 0x0F : 0x74) << row;
  }
  EXPECT_EQ(cells(run, 18, 17, 43), "+-----------------------------------------+");
  // The prompt is centred over all 80 columns, (80 - 30) / 2 = 25 blanks, and the last ten columns
  // belong to the Esc hint, which starts in column 71.
  EXPECT_EQ(run.text_at(1, 25, 80), padded(std::string(25, ' ') + "Install code generation items.", 70) + "ESC-exit  ");
  EXPECT_EQ(run.attr_at(71, 25), 0x74);
  EXPECT_EQ(run.attr_at(74, 25), 0x70);
}

TEST(ZqMenus, DirectoriesAsTheProgramShowsThem) {
  zqexe::Options options;
  options.config_absent = {302};  // no library directories
  const Drive d = drive_with(options);
  const kittest::Run run = run_on(d, "O d stop");
  ASSERT_EQ(run.exit_code, 124) << run.stderr_text;
  // The text ends at the first NUL, or at the slot's end if there is none, and is cut to the 21
  // columns the menu has for it.
  const auto text = [](int code) {
    const std::vector<std::uint8_t> slot = zqexe::factory_config_value(code);
    return std::string(slot.begin(), std::find(slot.begin(), slot.end(), 0)).substr(0, 21);
  };
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Include directories", text(301)}, {"Library directories", ""},   {"Output directory", text(300)},
      {"Vexel C directory", text(320)},   {"Pick file name", text(319)},
  };
  EXPECT_EQ(cells(run, 17, 3, 46), "+----------- Vexel C directories ------------+");
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int row = 5 + static_cast<int>(i);
    EXPECT_EQ(cells(run, 17, row, 46), "| " + padded(items[i].first, 22) + padded(items[i].second, 21) + "|");
    // The bar is on the first item; row 6 is the library directories, disabled because code 302 is
    // absent.
    EXPECT_EQ(run.attr_at(19, row), row == 5 ? 0x0F : row == 6 ? 0x70 : 0x74) << row;
  }
  EXPECT_EQ(cells(run, 17, 11, 46), "+" + std::string(44, '-') + "+");
  EXPECT_EQ(run.text_at(1, 25, 80),
            padded(std::string(24, ' ') + "Install the Vexel C directories.", 70) + "ESC-exit  ");
}

TEST(ZqMenus, ADisabledItemSaysSoAndWaitsForEsc) {
  zqexe::Options options;
  options.iface_absent = {1};
  const Drive d = drive_with(options);
  const kittest::Run run = run_on(d, "E stop");
  ASSERT_EQ(run.exit_code, 124) << run.stderr_text;
  EXPECT_EQ(run.text_at(1, 25, 80), padded("Wrong installation version: menu not available.  Press <ESC>", 80));
  // The message takes over the whole prompt line, its blank end included, in bright white on red.
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(run.attr_at(x, 25), 0x4F) << x;
}

TEST(ZqMenus, ASavedChangeWritesOnlyItsOwnBytes) {
  const Drive d = drive_with();
  const std::vector<std::uint8_t> before = read_bytes(d.exe);
  const std::int64_t mtime = mtime_ns(d.exe);
  // Options, Compiler, Code generation, Calling convention; Directories,
  // Output directory; then Quit/save and Y.
  const kittest::Run run = run_on(d, "O c c c Esc Esc d o text:C:\\OUT Enter Esc Esc Q Y");
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  std::vector<std::uint8_t> expected = before;
  const std::uint32_t calling = d.layout.config_pos.at(219);
  // The toggle stores 1 for 0 and 0 for anything else, so the expectation holds whatever the
  // factory value is.
  expected[calling] = expected[calling] ? 0 : 1;
  const std::uint32_t output = d.layout.config_pos.at(300);
  const std::string typed = "C:\\OUT";
  // The slot is expected to be zero from the end of the typed text to its last byte, so remains of
  // a longer old text would fail the comparison.
  for (std::size_t i = 0; i < zqexe::factory_config_value(300).size(); ++i)
    expected[output + i] = i < typed.size() ? static_cast<std::uint8_t>(typed[i]) : 0;
  // Comparing the whole file also catches a stray write outside the two slots.
  EXPECT_EQ(read_bytes(d.exe), expected);
  EXPECT_EQ(mtime_ns(d.exe), mtime);
}
