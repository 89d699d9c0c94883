// The customiser's screen layer: menus drawn cell by cell, the keys of a
// menu, the status line, the key prompt, the string editor and the number
// prompt, each with the screen as the user sees it while it waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "menu_tree.h"

using menutest::MenuTest;
using menutest::Shot;

namespace {

// Besides adding blanks, resize cuts a text longer than `width`, so an expectation built here has
// exactly `width` characters. Rows are compared at full length, so leftovers behind a short text
// show up as a mismatch.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Row `row` of a shot from `column` on must read `expected`; each cell's
// attribute is that of its letter in `attrs` (a blank: `blank_attr`).
void expect_cells(const Shot& shot, int column, int row, const std::string& expected) {
  // The length of `expected` sets how many cells are read, and Shot::text has already turned frame
  // characters into + - | < >, so expectations can be written in plain ASCII.
  EXPECT_EQ(shot.text(column, row, static_cast<int>(expected.size())), expected) << "row " << row;
}

// Both ends are included, and a failed cell doesn't stop the loop, so one run reports each wrong
// column.
void expect_attrs(const Shot& shot, int from, int to, int row, std::uint8_t attr) {
  for (int column = from; column <= to; ++column)
    EXPECT_EQ(shot.attr(column, row), attr) << "column " << column << ", row " << row;
}

}  // namespace

TEST_F(MenuTest, TheMainMenuIsDrawnCellByCellWithItsHelpLineAndADisabledItem) {
  // SetUp has already called start, but the missing block has to be known before the menu tree is
  // built. This second call resets the settings, leaves block 1 out and builds the tree again.
  start(3, {}, {1});  // no command-key block: "Editor commands" is disabled
  zq::show_menu(1);
  const Shot shot = now();
  const std::vector<std::string> frame = {
      "+ Installation Menu +", "|                   |", "| Compile           |", "| Project           |",
      "| Options           |", "| Debug             |", "| Editor commands   |", "| Mode for display  |",
      "| Set colors        |", "| Resize windows    |", "| Quit/save         |", "|                   |",
      "+-------------------+",
  };
  // The frame is 21 cells wide, columns 19 to 39. The blank added at each end widens the
  // comparison to columns 18 to 40, so a frame drawn one cell too wide or shifted would fail.
  for (int i = 0; i < 13; ++i) {
    const int row = 1 + i;
    expect_cells(shot, 18, row, " " + frame[static_cast<std::size_t>(i)] + " ");
    expect_attrs(shot, 18, 18, row, 0x07);  // nothing drawn beside the frame
    expect_attrs(shot, 40, 40, row, 0x07);
    // The nine items fill rows 3 to 11, after the top border and a blank row. Item 5, "Editor
    // commands", is therefore on row 7.
    const bool item_row = row >= 3 && row <= 11;
    const bool enabled = item_row && row != 7;
    expect_attrs(shot, 19, 20, row, 0x70);
    // Column 19 is the border and 20 a blank, so 21 holds the item's first letter: red on light
    // grey (0x74) when the item can be chosen, the plain item colour (0x70) when it can't.
    EXPECT_EQ(shot.attr(21, row), enabled ? 0x74 : 0x70) << "row " << row;
    expect_attrs(shot, 22, 39, row, 0x70);
  }
  // Menu 1's help line is the program's title, centred, with no "ESC-exit".
  EXPECT_EQ(shot.row_text(25), padded(std::string(24, ' ') + "Vexel C Installation Program 2.0", 80));
  // The title has 32 characters, which leaves (80 - 32) / 2 = 24 blanks on each side. The
  // attribute must cover the whole row, not just the text.
  expect_attrs(shot, 1, 80, 25, 0x70);
}

TEST_F(MenuTest, CodeGenerationShowsEveryValueInItsValueColumn) {
  start(3, {220});  // no standard stack frame: item 8 disabled
  // Pairs of config code and value. Zeros, ones and a two are mixed so that the values shown can't
  // all come from one default.
  const std::vector<std::pair<int, int>> values = {{219, 1}, {200, 0}, {202, 2}, {204, 1}, {201, 0},
                                                   {226, 0}, {222, 1}, {213, 1}, {215, 0}};
  // Values go in after start, which would overwrite them with the factory ones, and before
  // show_menu_values, which puts them on the screen. These items take a single byte; code 23 below
  // is written as a word.
  for (const auto& [code, value] : values) config(code)[0] = static_cast<std::uint8_t>(value);
  zq::set_word_at(config(23), 1);
  zq::show_menu(8);
  zq::show_menu_values(8);
  const Shot shot = now();
  // 41 cells wide (16 extra and the widest item, 23, and 2) from column 19,
  // values at the width less 11, interior column 30.
  const auto item = [](std::string text, std::string value) {
    // 2 + 28 + 12 + 1 = 43 cells: the 41 interior cells and both borders. The value starts 30
    // cells after the left border in column 18, at screen column 48.
    return "| " + padded(text, 28) + padded(value, 12) + "|";
  };
  // The title with its two blanks takes 17 of the 41 cells, leaving 12 dashes on each side. The
  // disabled "Standard stack frame" still shows a value: start left its slot at zero, which reads
  // as Off.
  const std::vector<std::string> expected = {
      "+------------ Code generation ------------+",
      "|" + std::string(41, ' ') + "|",
      item("Calling convention", "Pascal"),
      item("Instruction set", "8088/8086"),
      item("Floating point", "8087/80287"),
      item("Default char type", "Unsigned"),
      item("Alignment", "Byte"),
      item("Generate underbars", "Off"),
      item("Merge duplicate strings", "On"),
      item("Standard stack frame", "Off"),
      item("Test stack overflow", "On"),
      item("OBJ debug information", "On"),
      item("Line numbers", "Off"),
      "|" + std::string(41, ' ') + "|",
      "+-----------------------------------------+",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int row = 3 + static_cast<int>(i);
    expect_cells(shot, 18, row, expected[i]);
    expect_attrs(shot, 18, 19, row, 0x70);
    // Eleven items fill rows 5 to 15, so item 8 is on row 5 + 7 = 12.
    const bool enabled = row >= 5 && row <= 15 && row != 12;
    EXPECT_EQ(shot.attr(20, row), enabled ? 0x74 : 0x70) << "row " << row;
    expect_attrs(shot, 21, 60, row, 0x70);
  }
  // The help text is centred over all 80 columns, not over the 70 left of the exit hint: 30
  // characters give (80 - 30) / 2 = 25 blanks.
  EXPECT_EQ(shot.text(1, 25, 80), padded(std::string(25, ' ') + "Install code generation items.", 70) + "ESC-exit  ");
  expect_attrs(shot, 1, 70, 25, 0x70);
  // Columns 71 to 73 are the letters ESC, picked out in the same red as an item's first letter.
  expect_attrs(shot, 71, 73, 25, 0x74);
  expect_attrs(shot, 74, 80, 25, 0x70);
}

TEST_F(MenuTest, DirectoriesAreShownAsFarAsTheMenusRightBorder) {
  start(3, {320});
  // 35 characters for a field of 21, so the second path must be cut after "C:\" and must not run
  // over the border.
  set_text(301, "C:\\VEXELC\\INCLUDE;C:\\VEXELC\\MYINCLUDE");
  set_text(302, "C:\\VEXELC\\LIB");
  set_text(300, "");
  set_text(319, "ZQPICK.PCK");
  zq::show_menu(23);
  zq::show_menu_values(23);
  const Shot shot = now();
  // 44 cells wide from column 18; values from interior column 24 to the border.
  const auto item = [](std::string text, std::string value) {
    // 2 + 22 + 21 + 1 = 46 cells: 44 inside and two borders. Unlike the code generation menu, no
    // blank is kept between a full value and the border.
    return "| " + padded(text, 22) + padded(value, 21) + "|";
  };
  // With its blanks the title takes 21 of 44 cells. The 23 left can't be halved, and the odd dash
  // goes to the right: 11 before, 12 after.
  const std::vector<std::string> expected = {
      "+----------- Vexel C directories ------------+",
      "|" + std::string(44, ' ') + "|",
      item("Include directories", "C:\\VEXELC\\INCLUDE;C:\\"),
      item("Library directories", "C:\\VEXELC\\LIB"),
      item("Output directory", ""),
      item("Vexel C directory", ""),
      item("Pick file name", "ZQPICK.PCK"),
      "|" + std::string(44, ' ') + "|",
      "+--------------------------------------------+",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int row = 3 + static_cast<int>(i);
    expect_cells(shot, 17, row, expected[i]);
    // Row 8 is the fourth item, "Vexel C directory", disabled because code 320 was left out above.
    const bool enabled = row >= 5 && row <= 9 && row != 8;
    EXPECT_EQ(shot.attr(19, row), enabled ? 0x74 : 0x70) << "row " << row;
    expect_attrs(shot, 20, 62, row, 0x70);
  }
  EXPECT_EQ(shot.text(1, 25, 80), padded(std::string(24, ' ') + "Install the Vexel C directories.", 70) + "ESC-exit  ");
}

// Modes 3 and 2 share the segment B800 but not the palette: mode 2 must look like the monochrome
// mode 7. So the segment alone doesn't decide the colours.
TEST_F(MenuTest, EachDisplayKindHasItsPaletteAndMonochromeWritesAtB000) {
  const struct {
    int mode;
    std::uint8_t first_letter, item, frame, title, status, bar;
  } cases[] = {
      {3, 0x74, 0x70, 0x70, 0x70, 0x70, 0x0F},
      {2, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x70},
      {7, 0x0F, 0x07, 0x07, 0x0F, 0x0F, 0x70},
  };
  for (const auto& c : cases) {
    start(c.mode);
    EXPECT_EQ(zq::video_segment, c.mode == 7 ? 0xB000 : 0xB800);
    // The machine owns the feeder and this is a reference to it, so the shots are read before the
    // next round's feed attaches another one.
    menutest::KeyFeeder& keys = feed({"Esc"});
    zq::show_menu(5);
    EXPECT_EQ(zq::use_menu(5), zq::menu_escaped);
    const Shot& shot = keys.shots.at(0);
    // Positions come from the menu's own record. `left` and `top` name the first cell inside the
    // frame, so the border is at left - 1, the title row at top - 1 and item n on row top + n.
    const zq::Menu& menu = zq::menus[5];
    EXPECT_EQ(shot.text(menu.left + 1, menu.top + 1, 8), "Compiler") << c.mode;
    EXPECT_EQ(shot.attr(menu.left - 1, menu.top), c.frame) << c.mode;
    EXPECT_EQ(shot.attr(menu.left + 5, menu.top - 1), c.title) << c.mode;
    EXPECT_EQ(shot.attr(menu.left, menu.top + 1), c.bar) << c.mode;  // the bar on item 1
    // Looked at on item 2, because the bar on item 1 covers that row's normal colours.
    EXPECT_EQ(shot.attr(menu.left + 1, menu.top + 2), c.first_letter) << c.mode;
    EXPECT_EQ(shot.attr(menu.left + 2, menu.top + 2), c.item) << c.mode;
    EXPECT_EQ(shot.attr(1, 25), c.status) << c.mode;
    // Bit 5 of the cursor's start line turns the hardware cursor off.
    EXPECT_EQ(shot.cursor_start & 0x20, 0x20) << "the cursor is hidden while a menu is used";
  }
}

TEST_F(MenuTest, MenuKeysMoveWrapAndChooseByFirstLetter) {
  // Menu 5 has five items. In the Ctrl-X case the bar goes 1, 2, 3 and back to 2. The "l" case has
  // no Enter: if the letter merely moved the bar, the next wait would run out of keys and throw.
  const struct {
    int menu;
    std::string keys;
    int chosen;
  } cases[] = {
      {5, "l", 2},                           // a first letter chooses at once, upper-cased
      {5, "Up Enter", 5},                    // up from the first item wraps to the last
      {5, "Up Down Enter", 1},               // down from the last wraps to the first
      {5, "Ctrl-X Ctrl-X Ctrl-E Enter", 2},  // the WordStar keys move too
      {5, "F5 z Left Enter", 1},             // other keys are ignored
      {5, "Esc", zq::menu_escaped},
      {1, "Alt-X", 9},  // Alt-X is Q: Quit/save
      {1, "Down Down q", 9},
      {5, "Alt-X Enter", 1},  // no item begins with Q
  };
  for (const auto& c : cases) {
    // use_menu leaves `current` on the item chosen, so without this reset a case would start where
    // the previous one ended.
    zq::menus[static_cast<std::size_t>(c.menu)].current = 1;
    feed({c.keys});
    zq::show_menu(c.menu);
    EXPECT_EQ(zq::use_menu(c.menu), c.chosen) << c.keys;
    if (c.chosen != zq::menu_escaped) {
      EXPECT_EQ(zq::menus[static_cast<std::size_t>(c.menu)].current, c.chosen);
    }
    // use_menu leaves the menu on the screen. Erasing it lets the next case draw on the same
    // background.
    zq::erase_menu(c.menu);
  }
}

TEST_F(MenuTest, ADisabledItemCannotBeChosenAndSaysSo) {
  start(3, {}, {1});
  // One batch for each wait: "e" picks disabled item 5 and brings the message, "x" is ignored, Esc
  // returns to the menu, Enter on the same item brings the message again, Esc closes it, and "Down
  // Enter" takes item 6.
  menutest::KeyFeeder& keys = feed({"e", "x", "Esc", "Enter", "Esc", "Down Enter"});
  zq::show_menu(1);
  EXPECT_EQ(zq::use_menu(1), 6);
  ASSERT_EQ(keys.shots.size(), 6u);
  const std::string message = "Wrong installation version: menu not available.  Press <ESC>";
  // Shots are taken before their batch is pressed, so the message is in 1 (after "e"), 2 (after
  // the ignored "x") and 4 (after Enter). Shots 0, 3 and 5 show the menu waiting.
  for (const int waiting : {1, 2, 4}) {
    const Shot& shot = keys.shots[static_cast<std::size_t>(waiting)];
    EXPECT_EQ(shot.row_text(25), padded(message, 80)) << waiting;
    expect_attrs(shot, 1, 80, 25, 0x4F);
    EXPECT_EQ(shot.attr(20, 7), 0x0F) << "the bar stays on the disabled item";
  }
  EXPECT_EQ(keys.shots[3].text(25, 25, 32), "Vexel C Installation Program 2.0") << "row 25 as it was";
}

TEST_F(MenuTest, ErasingAMenuGivesBackWhatLayUnderItAndRow25) {
  zq::show_menu(1);
  zq::show_menu(5);
  zq::show_menu(6);
  // The lambda erases menu 6 before the picture is taken, so this shot has menu 5 on top with its
  // own help line back in row 25.
  const Shot with_options = [&] {
    zq::erase_menu(6);
    return now();
  }();
  zq::erase_menu(5);
  const Shot main_only = now();
  // A second round of showing and erasing must end in the same cells and attributes, which fails
  // if the saved area is the wrong size or goes stale.
  zq::show_menu(5);
  zq::erase_menu(5);
  EXPECT_EQ(now().rows, main_only.rows);
  EXPECT_EQ(now().attrs, main_only.attrs);
  // Menu 5's help line has 28 characters and starts in column 27, hence two blanks before and
  // after it in columns 25 to 56.
  EXPECT_EQ(with_options.text(25, 25, 32), std::string(2, ' ') + "Install the Vexel C options.  ");
  // Menu 1 has no save buffer: erasing it clears its place and row 25.
  zq::erase_menu(1);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(now().row_text(row), std::string(80, ' ')) << row;
}

TEST_F(MenuTest, StatusMessagesWithAndWithoutTheEscWait) {
  zq::show_menu(2);
  const Shot before = now();
  // "a" and Enter must leave the message standing, which leads to a second wait; Ctrl-C then ends
  // it. A message closed by the first batch would leave one shot.
  menutest::KeyFeeder& keys = feed({"a Enter", "Ctrl-C"});
  zq::status_message("Unrecognized config code: 7", true);
  ASSERT_EQ(keys.shots.size(), 2u) << "only Esc or Ctrl-C ends the wait";
  EXPECT_EQ(keys.shots[0].row_text(25), padded("Unrecognized config code: 7.  Press <ESC>", 80));
  expect_attrs(keys.shots[0], 1, 80, 25, 0x4F);
  EXPECT_EQ(keys.shots[0].cursor_start & 0x20, 0x20);
  EXPECT_EQ(now().rows, before.rows) << "row 25 is given back";
  EXPECT_EQ(now().attrs, before.attrs);

  // Without the wait nothing is restored: the message stays in row 25 until something else writes
  // there.
  zq::status_message(std::string(100, 'x'), false);
  EXPECT_EQ(now().row_text(25), std::string(79, 'x') + " ") << "the first 79 characters, the rest cleared";
  expect_attrs(now(), 1, 80, 25, 0x70);
  // An empty text gives the row the normal screen attribute 0x07 instead of the message bar's
  // 0x70, so no empty bar is left behind.
  zq::status_message("", false);
  EXPECT_EQ(now().row_text(25), std::string(80, ' '));
  expect_attrs(now(), 1, 80, 25, 0x07);
  zq::status_message("", true);  // an empty message does not wait
  EXPECT_EQ(now().row_text(25), std::string(80, ' '));
}

TEST_F(MenuTest, TheKeyPromptTakesOnlyAnAllowedKey) {
  zq::show_menu(2);
  const Shot before = now();
  // `allowed` lists the accepted bytes: \x1B is Esc and \x03 is Ctrl-C. Refused keys come first in
  // a batch and must be skipped, and the typed "n" must match and come back as upper-case N.
  const struct {
    std::string keys, allowed;
    std::uint8_t answer;
  } cases[] = {
      {"x Enter n", "YN\x1B\x03", 'N'},
      {"q Esc", "YN\x1B\x03", 27},
      {"Ctrl-C", "YN\x1B\x03", 3},
      {"a F1", "\xFF", 255},  // every extended key is 255
  };
  for (const auto& c : cases) {
    menutest::KeyFeeder& keys = feed({c.keys});
    EXPECT_EQ(zq::prompt_key("Save changes to ZQ.EXE? (Y/N) ", c.allowed), c.answer) << c.keys;
    EXPECT_EQ(keys.shots.at(0).row_text(25), padded("Save changes to ZQ.EXE? (Y/N) ", 80));
    expect_attrs(keys.shots.at(0), 1, 80, 25, 0x70);
    // The prompt has 30 characters including its last blank, so the cursor stands right behind it
    // in column 31.
    EXPECT_EQ(keys.shots.at(0).cursor_column, 31);
    EXPECT_EQ(keys.shots.at(0).cursor_row, 25);
    EXPECT_EQ(now().rows, before.rows);
  }
}

TEST_F(MenuTest, TheStringEditorKeys) {
  // The editor opens with the cursor behind the text. In "Left Left Ctrl-T" it goes from 3 to 1,
  // and deleting the word to the right leaves "O"; in "Ctrl-S Ctrl-S Ctrl-D" it goes 3, 1, 2, so x
  // lands before the D. At the maximum of 5 the sixth letter is dropped.
  const struct {
    std::string text, keys;
    std::string result;
    bool changed;
    int max_length = 127;
    bool upper = false;
  } cases[] = {
      {"OLD", "text:new Enter", "new", true},  // the first key typed replaces the text
      {"OLD", "Right text:X Enter", "OLDX", true},
      {"OLD", "Home text:A Enter", "AOLD", true},
      {"OLD", "Ctrl-A Del Enter", "LD", true},
      {"OLD", "Left Left Ctrl-G Enter", "OD", true},
      {"OLD", "Backspace Enter", "OL", true},
      {"OLD", "Left Left Ctrl-T Enter", "O", true},
      {"OLD", "Ctrl-S Ctrl-S Ctrl-D text:x Enter", "OLxD", true},
      {"OLD", "Home End text:! Enter", "OLD!", true},
      {"OLD", "Home Ctrl-F text:! Enter", "OLD!", true},
      {"OLD", "Ctrl-Y text:Z Enter", "Z", true},
      {"OLD", "Ctrl-U Enter", "", true},
      {"OLD", "Home Ctrl-X Enter", "", true},
      {"OLD", "text:abc Ctrl-R Enter", "OLD", false},
      {"OLD", "Right Right Right Enter", "OLD", false},
      {"OLD", "text:abcdef Enter", "abcde", true, 5},
      {"OLD", "text:a:b Enter", "A:B", true, 127, true},
  };
  for (const auto& c : cases) {
    // Each case gets a zeroed slot of its own, so no bytes from a longer earlier text can lie
    // behind the new one.
    std::array<std::uint8_t, 129> slot{};
    zq::store_slot_text(slot, c.text);
    feed({c.keys});
    bool changed = false;
    EXPECT_TRUE(zq::edit_string(slot, "Args", c.max_length, 12, c.upper, changed)) << c.keys;
    EXPECT_EQ(zq::slot_text(slot, 128), c.result) << c.keys;
    // `changed` compares the final text with the first one, not whether keys were typed: after
    // "abc" and Ctrl-R the text is OLD again and the flag stays false.
    EXPECT_EQ(changed, c.changed) << c.keys;
  }
}

TEST_F(MenuTest, EscLeavesTheSlotAndEnterRewritesItWithZerosBehindTheText) {
  std::array<std::uint8_t, 129> slot;
  slot.fill('#');
  slot[3] = 0;  // "###", then a NUL and leftovers
  const std::array<std::uint8_t, 129> before = slot;
  bool changed = false;
  feed({"text:abc Esc"});
  EXPECT_FALSE(zq::edit_string(slot, "Args", 127, 12, false, changed));
  // The whole array is compared, so Esc may not even tidy up the leftover bytes behind the NUL.
  EXPECT_EQ(slot, before);
  EXPECT_FALSE(changed);

  feed({"Enter"});
  EXPECT_TRUE(zq::edit_string(slot, "Args", 127, 12, false, changed));
  // The bytes behind the NUL do change here, from '#' to zero, but the flag follows the text
  // alone.
  EXPECT_FALSE(changed) << "the same text";
  std::array<std::uint8_t, 129> rewritten{};
  rewritten.fill(0);
  rewritten[0] = rewritten[1] = rewritten[2] = '#';
  EXPECT_EQ(slot, rewritten);

  // No NUL within the maximum: the text is cut to it.
  slot.fill('A');
  feed({"Enter"});
  zq::edit_string(slot, "Args", 127, 12, false, changed);
  // Read with a limit of 129, past the editor's maximum, so that a text not cut to 127 would show
  // its extra characters.
  EXPECT_EQ(zq::slot_text(slot, 129), std::string(127, 'A'));
  EXPECT_EQ(slot[127], 0);
  EXPECT_EQ(slot[128], 0);
}

TEST_F(MenuTest, TheStringEditorsBoxAndItsScrolling) {
  zq::show_menu(5);
  const Shot before = now();
  std::array<std::uint8_t, 129> slot{};
  const std::string long_text = "ABCDEFGHIJ" + std::string(50, '-') + "0123456789";  // 70 characters
  zq::store_slot_text(slot, long_text);
  // The first shot is the box as it opens, the second the box after Home; Esc then closes it
  // without a change.
  menutest::KeyFeeder& keys = feed({"Home", "Esc"});
  bool changed = false;
  zq::edit_string(slot, "Args", 127, 12, false, changed);
  ASSERT_EQ(keys.shots.size(), 2u);
  const Shot& at_end = keys.shots[0];
  EXPECT_EQ(at_end.text(14, 11, 64), "+" + std::string(28, '-') + " Args " + std::string(28, '-') + "+");
  // The cursor is at position 70 and the view starts at 11, so 59 characters show, then three
  // blanks fill the 62 cells. The cursor's column is 15 + 59 = 74.
  EXPECT_EQ(at_end.text(14, 12, 64), "|" + long_text.substr(11) + std::string(3, ' ') + "|")
      << "the view keeps the cursor at its right end";
  EXPECT_EQ(at_end.text(14, 13, 64), "+" + std::string(62, '-') + "+");
  EXPECT_EQ(at_end.cursor_column, 74);
  EXPECT_EQ(at_end.cursor_row, 12);
  EXPECT_EQ(at_end.cursor_start, 6);
  EXPECT_NE(at_end.row_text(25).find("-accept"), std::string::npos);
  EXPECT_NE(at_end.row_text(25).find("ESC-exit"), std::string::npos);
  const Shot& at_start = keys.shots[1];
  // From the start, 60 characters fit and the last two cells of the box stay blank. That matches
  // the view at the end: 59 characters and the cursor's cell.
  EXPECT_EQ(at_start.text(15, 12, 62), padded(long_text.substr(0, 60), 62));
  EXPECT_EQ(at_start.cursor_column, 15);
  EXPECT_EQ(now().rows, before.rows) << "the screen and row 25 are given back";
  EXPECT_EQ(now().attrs, before.attrs);
}

TEST_F(MenuTest, TheNumberPromptRefusesNonNumbersAndOutOfRangeValuesWithABeep) {
  menutest::ToneRecorder tones;
  // The machine is given a plain pointer to this local recorder, which is why the test detaches it
  // again at its end.
  dostest::machine().speaker().attach(&tones);
  // A refused entry stays in the field for correction: "12a" beeps, then Backspace leaves 12,
  // which is taken. An empty field is refused too, and both limits are allowed values: 32 of
  // 1..32, and 0 of 0..100.
  const struct {
    std::int32_t value, low, high;
    std::vector<std::string> keys;
    std::int32_t result;
    bool changed;
    int beeps;
  } cases[] = {
      {17, 1, 32, {"text:12a Enter", "Backspace Enter"}, 12, true, 1},
      {17, 1, 32, {"text:33 Enter", "Ctrl-Y text:0 Enter", "Esc"}, 17, false, 2},
      {17, 1, 32, {"Ctrl-Y Enter", "text:-5 Enter", "Backspace Backspace text:32 Enter"}, 32, true, 2},
      {5, 0, 100, {"text:0 Enter"}, 0, true, 0},
      {17, 1, 32, {"Enter"}, 17, false, 0},               // the same value
      {17, 1, 32, {"Right text:1 Enter"}, 17, false, 1},  // 171 is out of range...
  };
  for (const auto& c : cases) {
    tones.events.clear();
    std::vector<std::string> keys = c.keys;
    // This applies to the last case: Right keeps the 17, so the 1 makes 171, and after the refusal
    // the prompt waits again and needs a key to leave by.
    if (c.beeps == 1 && c.keys.size() == 1) keys.push_back("Esc");  // ...and Esc leaves the value
    feed(keys);
    std::int32_t value = c.value;
    bool changed = false;
    zq::number_prompt(value, c.low, c.high, zq::named_number("Identifier length"), changed);
    EXPECT_EQ(value, c.result) << c.keys[0];
    EXPECT_EQ(changed, c.changed) << c.keys[0];
    // Each beep is two events, the tone and the silence that ends it. Asserted before the loop,
    // which indexes the list in pairs.
    ASSERT_EQ(tones.events.size(), 2u * static_cast<std::size_t>(c.beeps)) << c.keys[0];
    for (int i = 0; i < c.beeps; ++i) {
      EXPECT_EQ(tones.events[2u * i].hz, 220);
      EXPECT_EQ(tones.events[2u * i + 1].hz, 0);
      // 50 ms on the machine's virtual clock, which moves as the program waits, so the test
      // doesn't depend on the speed of the host.
      EXPECT_NEAR(tones.events[2u * i + 1].time_us - tones.events[2u * i].time_us, 50000, 10);
    }
  }
  dostest::machine().speaker().attach(nullptr);
}

TEST_F(MenuTest, TheNumberPromptsTextsAndFields) {
  zq::show_menu(2);
  const Shot before = now();
  const struct {
    zq::NumberText text;
    std::int32_t low, high, value;
    std::string prompt, keys;
    std::int32_t result;
  } cases[] = {
      {zq::named_number("Identifier length"), 1, 32, 17, "Specify new Identifier length Size:  [1..32]   ",
       "text:1234567 Enter", 17},
      {zq::tab_size_number(), 2, 16, 8, "Specify new tab size:  [2..16]   ", "text:123 Enter", 12},
      {zq::buffer_size_number(), 20000, 65534, 32767, "Specify new editor buffer size:  [20000..65534]   ",
       "text:655341 Enter", 65534},
  };
  for (const auto& c : cases) {
    // The first case needs the Esc, since its number is out of range and refused. The others are
    // cut to their field, "123" to 12 and "655341" to 65534, and accepted at the first Enter, so
    // their Esc is never pressed.
    menutest::KeyFeeder& keys = feed({c.keys, "Esc"});
    std::int32_t value = c.value;
    bool changed = false;
    zq::number_prompt(value, c.low, c.high, c.text, changed);
    EXPECT_EQ(value, c.result) << c.prompt;
    const Shot& shot = keys.shots.at(0);
    // Shot columns count from 1, so the field begins one past the prompt's length. One cell more
    // than the field's characters is compared, to see the blank behind it.
    const int field = static_cast<int>(c.prompt.size()) + 1;
    EXPECT_EQ(shot.text(1, 25, field - 1), c.prompt);
    EXPECT_EQ(shot.text(field, 25, c.text.field_chars + 1),
              padded(std::to_string(c.value), static_cast<std::size_t>(c.text.field_chars + 1)));
    EXPECT_EQ(shot.attr(field, 25), 0x0F);
    EXPECT_EQ(shot.cursor_row, 25);
    EXPECT_EQ(now().rows, before.rows);
  }
}

TEST_F(MenuTest, IllegalMenuCallsAndAnOversizedMenuAreFatal) {
  // The lambdas capture nothing, so they convert to plain function pointers. `message` labels a
  // failure and isn't matched against the output.
  const struct {
    void (*call)();
    const char* message;
  } cases[] = {
      {[] { zq::show_menu(0); }, "Illegal ShowMenu call"},
      {[] { zq::show_menu(43); }, "Illegal ShowMenu call"},
      {[] { zq::erase_menu(0); }, "Illegal EraseMenu call"},
      {[] { zq::use_menu(43); }, "Illegal UseMenu call"},
      {[] {
         // A menu at level 2 whose frame with row 25 needs more than 2048 bytes.
         zq::fill_menu_tree();
         // The text has to change between filling the tree and laying it out, so the two steps are
         // called separately. The item texts alone need 14 rows x 71 cells x 2 bytes = 1988, and
         // row 25 adds 160: 2148 is over 2048 before the frame is counted.
         zq::menus[2].texts[1] = "Primary file with a very long name that makes the menu too wide to save";
         for (int item = 2; item <= 14; ++item) zq::menus[2].texts[static_cast<std::size_t>(item)] = "x";
         zq::lay_out_menus();
       },
       "Window buffer size too small (InitMenus)"},
  };
  for (const auto& c : cases) {
    // The call runs in a child process, so its exit doesn't end the test run and the altered menu
    // tree doesn't reach later tests. If the call comes back, "returned" appears in the failure's
    // output.
    EXPECT_EXIT(
        {
          c.call();
          std::fprintf(stderr, "returned\n");
        },
        ::testing::ExitedWithCode(1), "")
        << c.message;
  }
  // The message is row 25's: seen in the whole program's run.
}
