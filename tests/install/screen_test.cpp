// The installer's screens: wrapping, text boxes, the status line, the
// Description box and the menus, checked cell by cell, characters and
// attributes, at the moments the installer waits for a key.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "screen_fixture.h"

using namespace screentest;

namespace {

std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
std::string pad(std::string s, int n) {
  s.resize(static_cast<std::size_t>(n), ' ');
  return s;
}

// A row as a picture: { } [ ] are the single frame's corners (top left, top
// right, bottom left, bottom right), ~ and | its lines.
std::string drawn(const std::string& picture) {
  std::string out;
  for (const char c : picture) {
    switch (c) {
      case '{': out += '\xDA'; break;
      case '}': out += '\xBF'; break;
      case '[': out += '\xC0'; break;
      case ']': out += '\xD9'; break;
      case '~': out += '\xC4'; break;
      case '|': out += '\xB3'; break;
      default: out += c;
    }
  }
  return out;
}

// Attributes by letter: . the screen as the test found it, and the roles
// of colour set 1.
int attribute_of(char letter) {
  switch (letter) {
    case 'm': return 112;  // menu
    case 'h': return 15;   // highlight
    case 'H': return 31;   // help
    case 's': return 112;  // status
    case 'k': return 116;  // key
    case 'd': return 23;   // description
    case 'e': return 79;   // error
    default: return 7;
  }
}

// Rows given as {text picture, attribute letters}; every other row is blank
// in attribute 7.
using Picture = std::map<int, std::pair<std::string, std::string>>;
void expect_screen(const Screen& s, const Picture& rows) {
  for (int y = 1; y <= 25; ++y) {
    const auto row = rows.find(y);
    const std::string text = row == rows.end() ? rep(' ', 80) : drawn(row->second.first);
    const std::string attrs = row == rows.end() ? rep('.', 80) : row->second.second;
    ASSERT_EQ(text.size(), 80u) << "row " << y;
    ASSERT_EQ(attrs.size(), 80u) << "row " << y;
    EXPECT_EQ(s.row(y), text) << "row " << y;
    for (int x = 1; x <= 80; ++x)
      if (s.attr(x, y) != attribute_of(attrs[static_cast<std::size_t>(x - 1)])) {
        ADD_FAILURE() << "attribute at column " << x << " row " << y << ": " << s.attr(x, y);
        break;
      }
  }
}

// The box row of a menu line (from column `left` to `left` + width + 1).
std::pair<std::string, std::string> box_row(int left, const std::string& line, int width, char role = 'm') {
  return {rep(' ', left - 1) + "|" + pad(line, width) + "|" + rep(' ', 80 - left - width - 1),
          rep('.', left - 1) + "m" + rep(role, width) + "m" + rep('.', 80 - left - width - 1)};
}
std::pair<std::string, std::string> box_edge(int left, int width, bool top) {
  return {
      rep(' ', left - 1) + (top ? "{" : "[") + rep('~', width) + (top ? "}" : "]") + rep(' ', 80 - left - width - 1),
      rep('.', left - 1) + rep('m', width + 2) + rep('.', 80 - left - width - 1)};
}

// The status line from entries of key and word.
std::pair<std::string, std::string> status_row(std::initializer_list<std::pair<std::string, std::string>> entries) {
  std::string text = " ", attrs = "s";
  for (const auto& [key, word] : entries) {
    if (text.size() > 1) {
      text += "  ";
      attrs += "ss";
    }
    text += key + "-" + word;
    attrs += rep('k', static_cast<int>(key.size())) + rep('s', static_cast<int>(word.size()) + 1);
  }
  return {pad(text, 80), attrs + rep('s', 80 - static_cast<int>(attrs.size()))};
}

std::pair<std::string, std::string> description_edge(bool top) {
  if (top) return {"{" + rep('~', 32) + " Description " + rep('~', 33) + "}", rep('d', 80)};
  return {"[" + rep('~', 78) + "]", rep('d', 80)};
}
std::pair<std::string, std::string> description_row(const std::string& line) {
  return {"|" + pad(line, 78) + "|", rep('d', 80)};
}

TEST(Wrapping, ParagraphsBreakAtBlanksNewlinesOrHardAtWidthLessTwo) {
  const struct {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"short", 10, {" short    "}},
      {"", 6, {"      "}},
      // the last blank before the width, more than 20 characters in
      {"The quick brown fox jumps over the lazy dog",
       30,
       {" The quick brown fox jumps    ", " over the lazy dog            "}},
      // a line holds at most width - 2 characters of the text
      {std::string(28, 'a') + " b", 30, {" " + rep('a', 28) + " ", " b" + rep(' ', 28)}},
      {std::string(29, 'a'), 30, {" " + rep('a', 28) + " ", " a" + rep(' ', 28)}},
      // the only blank is less than 20 characters in: a hard cut at width - 2
      {"abc " + rep('x', 40), 30, {" abc " + rep('x', 24) + " ", " " + rep('x', 16) + rep(' ', 13)}},
      {"one\ntwo\n\nthree", 8, {" one    ", " two    ", "        ", " three  "}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_paragraph(c.text, c.width), c.lines) << c.text;
}

TEST(Wrapping, CentringRightAlignsInHalfTheWidthAndHalfTheLength) {
  EXPECT_EQ(centre_line("abcd", 10), "   abcd");      // 5 + 2
  EXPECT_EQ(centre_line("abc", 10), "    abc");       // 5 + 2
  EXPECT_EQ(centre_line("", 7), "   ");               // 3 + 0
  EXPECT_EQ(centre_line("abcdefgh", 4), "abcdefgh");  // wider than its field
}

TEST_F(ScreenTest, TextBoxesCentreAndDrawEmptyLinesAsRules) {
  const std::vector<std::string> lines = {"first", "", "third line"};
  Window* centred = text_box(lines, 0, 0, 0);  // width 10: column 35; 3 lines: row 11
  expect_screen(
      screen_now(),
      {{11, box_edge(35, 10, true)},
       {12, box_row(35, "first", 10)},
       {13, {rep(' ', 34) + "|" + rep('~', 10) + "|" + rep(' ', 34), rep('.', 34) + rep('m', 12) + rep('.', 34)}},
       {14, box_row(35, "third line", 10)},
       {15, box_edge(35, 10, false)}});
  close_box(centred);
  EXPECT_EQ(centred, nullptr);
  Window* placed = text_box({"a"}, 3, 2, 4, role_help);
  const Screen s = screen_now();
  EXPECT_EQ(s.text(3, 2, 6), drawn("{~~~~}"));
  EXPECT_EQ(s.text(3, 3, 6), drawn("|a   |"));
  EXPECT_EQ(s.attr(4, 3), 31);
  close_box(placed);
  expect_screen(screen_now(), {});
}

TEST_F(ScreenTest, MessageBoxAndStatusLine) {
  Window* box = message_box("Disk Full. Press ESC.");  // 21 characters: columns 28 to 52
  show_status({{"ENTER", "Select"}, {"ESC", "Cancel"}});
  const int left = 40 - 23 / 2 - 1, right = 23 / 2 + 41;
  const int inside = right - left - 1;
  expect_screen(screen_now(),
                {{13,
                  {rep(' ', left - 1) + "{" + rep('~', inside) + "}" + rep(' ', 80 - right),
                   rep('.', left - 1) + rep('e', inside + 2) + rep('.', 80 - right)}},
                 {14,
                  {rep(' ', left - 1) + "| " + pad("Disk Full. Press ESC.", inside - 1) + "|" + rep(' ', 80 - right),
                   rep('.', left - 1) + rep('e', inside + 2) + rep('.', 80 - right)}},
                 {15,
                  {rep(' ', left - 1) + "[" + rep('~', inside) + "]" + rep(' ', 80 - right),
                   rep('.', left - 1) + rep('e', inside + 2) + rep('.', 80 - right)}},
                 {25, status_row({{"ENTER", "Select"}, {"ESC", "Cancel"}})}});
  close_box(box);
}

const std::string hard_drive_line = " Install Vexel C on a Hard Drive ";
const std::string update_line = " Update Hard Drive Copy of Vexel C 1.5 to Vexel C 2.01 ";
const std::string floppy_line = " Install Vexel C to a Floppy Drive  ";

TEST_F(ScreenTest, MainMenuWithItsDescriptionAndStatusLineInColourSet1) {
  keys("Esc");
  EXPECT_EQ(run_menu(main_menu), 0);
  ASSERT_EQ(key_waits().size(), 1u);
  const int width = static_cast<int>(update_line.size()), left = 40 - width / 2;
  expect_screen(key_waits()[0],
                {{5, box_edge(left, width, true)},
                 {6, box_row(left, hard_drive_line, width, 'h')},
                 {7, box_row(left, update_line, width)},
                 {8, box_row(left, floppy_line, width)},
                 {9, box_edge(left, width, false)},
                 {18, description_edge(true)},
                 {19, description_row(" Install Vexel C onto a system that has a hard drive.  This option assumes")},
                 {20, description_row(" you have at least 2 megabytes of available space on your hard drive.")},
                 {21, description_edge(false)},
                 {25, status_row({{"F1", "Help"}, {"ENTER", "Select"}, {"ESC", "Exit"}})}});
  // The menu's box is gone; the Description box and the status line stay.
  const Screen after = screen_now();
  EXPECT_EQ(after.row(6), rep(' ', 80));
  EXPECT_EQ(after.text(2, 19, 8), " Install");
}

TEST_F(ScreenTest, MainMenuInTheMonochromeAndBlackAndWhiteSets) {
  for (const int set : {0, 2}) {
    colour_set = set;
    keys("Esc");
    key_waits().clear();
    run_menu(main_menu);
    ASSERT_EQ(key_waits().size(), 1u);
    const Screen& s = key_waits()[0];
    const int left = 40 - static_cast<int>(update_line.size()) / 2;
    EXPECT_EQ(s.attr(left, 5), 7) << set;        // menu
    EXPECT_EQ(s.attr(left + 1, 6), 112) << set;  // highlight
    EXPECT_EQ(s.attr(left + 1, 7), 7) << set;    // menu
    EXPECT_EQ(s.attr(1, 18), 7) << set;          // description
    EXPECT_EQ(s.attr(1, 25), 7) << set;          // status
    EXPECT_EQ(s.attr(2, 25), 15) << set;         // key
    EXPECT_EQ(s.text(2, 25, 7), "F1-Help") << set;
    close_description();
  }
}

const int hard_disk_left = 40 - 70 / 2;  // the menu's minimum width
std::vector<std::pair<std::string, std::string>> hard_disk_lines(const std::string& product) {
  return {{" Vexel C Directory:            ", product},
          {" Header Files Subdirectory:    ", product + "\\INCLUDE"},
          {" Library Subdirectory:         ", product + "\\LIB"},
          {" PLX Subdirectory:             ", product},
          {" Examples Subdirectory:        ", product},
          {" Unpack Examples:              ", "Yes "},
          {" Memory Models... ", ""},
          {"", ""},
          {" Start Installation", ""}};
}

TEST_F(ScreenTest, HardDiskMenuAndItsPathEditorInColourSet1) {
  keys("Enter");
  type("d:\\tools");
  keys("Enter Esc");
  EXPECT_EQ(run_menu(hard_disk_menu), 0);
  ASSERT_EQ(key_waits().size(), 11u);  // the menu, the 9 editing keys, the menu again

  Picture menu = {{7, box_edge(hard_disk_left, 70, true)}, {17, box_edge(hard_disk_left, 70, false)}};
  const auto lines = hard_disk_lines("C:\\ZQ");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = 8 + static_cast<int>(i);
    if (i == 7) {
      menu[row] = {rep(' ', 4) + "|" + rep('~', 70) + "|" + rep(' ', 4), rep('.', 4) + rep('m', 72) + rep('.', 4)};
    } else {
      menu[row] = box_row(hard_disk_left, lines[i].first + lines[i].second, 70, i == 0 ? 'h' : 'm');
    }
  }
  menu[18] = description_edge(true);
  menu[19] = description_row(" The directory that receives the Vexel C programs: the integrated development");
  menu[20] = description_row(" environment ZQ.EXE, the command-line compiler, the utilities and the help");
  menu[21] = description_row(" file.  The other directories are made inside it unless you change them.");
  menu[22] = description_edge(false);
  menu[25] = status_row({{"F1", "Help"}, {"F9", "Start the installation"}, {"ENTER", "Select"}, {"ESC", "Previous"}});
  expect_screen(key_waits()[0], menu);

  // The editor: a 42-wide box on the row under the line (7 + 0 + 2),
  // centred; the old path highlighted until the first key.
  Picture editor = menu;
  editor[9] = {rep(' ', 19) + "{" + rep('~', 40) + "}" + rep(' ', 19),
               menu[9].second.substr(0, 19) + rep('m', 42) + menu[9].second.substr(61)};
  editor[10] = {rep(' ', 19) + "| C:\\ZQ" + rep(' ', 34) + "|" + rep(' ', 19),
                menu[10].second.substr(0, 19) + "mm" + rep('h', 5) + rep('m', 35) + menu[10].second.substr(61)};
  editor[11] = {rep(' ', 19) + "[" + rep('~', 40) + "]" + rep(' ', 19),
                menu[11].second.substr(0, 19) + rep('m', 42) + menu[11].second.substr(61)};
  for (const int row : {9, 10, 11}) {  // the menu's frame and text show at either side
    editor[row].first = menu[row].first.substr(0, 19) + editor[row].first.substr(19, 42) + menu[row].first.substr(61);
  }
  editor[25] = status_row({{"ESC", "Cancel"}});
  expect_screen(key_waits()[1], editor);
  // Typing replaced the old path.
  EXPECT_EQ(key_waits()[2].text(22, 10, 6), "d     ");
  EXPECT_EQ(key_waits()[2].attr(22, 10), 112);

  EXPECT_EQ(ProductDir.value, "D:\\TOOLS");
  const Screen& again = key_waits()[10];
  EXPECT_EQ(again.text(6, 8, 40), pad(" Vexel C Directory:            D:\\TOOLS", 40));
  EXPECT_EQ(again.text(6, 10, 44), pad(" Library Subdirectory:         D:\\TOOLS\\LIB", 44));
  EXPECT_EQ(again.attr(6, 8), 15);
}

// The highlighted line of the hard-disk menu on a screen, or -1.
int highlighted(const Screen& s) {
  for (int line = 0; line < 9; ++line)
    if (s.attr(hard_disk_left + 1, 8 + line) == 15) return line;
  return -1;
}

TEST_F(ScreenTest, EveryMovementKeyWithItsControlTwinAndDigit) {
  const struct {
    std::string keys;
    std::vector<int> lines;  // the highlighted line at each wait after the first
  } cases[] = {
      {"Down Down Right Ctrl-X Ctrl-S 2 4", {1, 2, 3, 4, 5, 6, 8}},  // the blank line 7 is skipped
      {"Down", {1}},
      {"Up Up Left Ctrl-E Ctrl-D 8 6", {8, 6, 5, 4, 3, 2, 1}},  // from the first to the last, and back over the blank
      {"End Home Ctrl-R", {8, 0, 0}},
      {"End Down", {8, 0}},  // the last line wraps to the first
      {"Ctrl-C n", {8}},     // Ctrl-C asks first; N goes on and Ctrl-C moves to the last line
      {"x F2 Down", {1}},    // keys without a handler are read over
  };
  for (const auto& c : cases) {
    key_waits().clear();
    keys(c.keys + " Esc");
    run_menu(hard_disk_menu);
    std::vector<int> seen;
    for (std::size_t i = 0; i < key_waits().size(); ++i)
      if (const int line = highlighted(key_waits()[i]); line >= 0 && key_waits()[i].text(34, 14, 4) != "Abor")
        seen.push_back(line);
    // the waits after keys that moved nothing show the same line again
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    std::vector<int> expected = c.lines;
    expected.insert(expected.begin(), 0);
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(seen, expected) << c.keys;
    close_description();
  }
}

TEST_F(ScreenTest, DefaultDriveItemSetsTheDestinationWhileTheMenuIsOpen) {
  const struct {
    char start;
    std::string product;
  } cases[] = {{'C', "C:\\ZQ"}, {'D', "D:\\ZQ"}, {'A', "C:\\ZQ"}, {'B', "C:\\ZQ"}};
  for (const auto& c : cases) {
    start_drive = c.start;
    destination_drive = 'B';
    key_waits().clear();
    keys("Esc");
    run_menu(hard_disk_menu);
    EXPECT_EQ(key_waits().at(0).text(6, 8, 40), pad(" Vexel C Directory:            " + c.product, 40)) << c.start;
    EXPECT_EQ(destination_drive, 'B') << "put back";
    close_description();
  }
}

TEST_F(ScreenTest, CycleTogglesAndThePickListRemembersItsPlace) {
  keys("Enter");  // Install Tiny: Yes -> No
  keys("Enter");  // and back
  keys("Enter Esc");
  run_menu(memory_model_menu);
  EXPECT_EQ(InstallTiny.value, "No  ");
  EXPECT_EQ(InstallTiny.option_index, 1);
  // The menu is centred both ways: six lines from row 10.
  EXPECT_NE(key_waits().at(1).row(10).find(drawn("| Install Tiny:    No  |")), std::string::npos);
  EXPECT_NE(key_waits().at(2).row(10).find(drawn("| Install Tiny:    Yes |")), std::string::npos);

  close_description();
  key_waits().clear();
  keys("Enter Down Down Enter");  // Small, Tiny, Medium
  keys("Enter Up Esc");           // back to Tiny, but ESC keeps Medium
  keys("Enter Enter Esc");        // the list opens at Tiny, remembered
  run_menu(floppy_menu);
  EXPECT_EQ(MemoryModel.value, "Tiny");
  // The list: a centred box of the six options, the remembered one highlighted.
  const Screen& list = key_waits().at(1);
  EXPECT_EQ(list.text(37, 9, 9), drawn("{~~~~~~~}"));
  EXPECT_EQ(list.text(37, 10, 9), drawn("|Small  |"));
  EXPECT_EQ(list.attr(38, 10), 15);
  EXPECT_EQ(list.attr(38, 11), 112);
  EXPECT_EQ(list.text(37, 15, 9), drawn("|Huge   |"));
  EXPECT_EQ(list.row(25), status_row({{"ENTER", "Select"}, {"ESC", "Cancel"}}).first);
  const Screen& reopened = key_waits().at(key_waits().size() - 2);
  EXPECT_EQ(reopened.attr(38, 11), 15);  // Tiny
}

TEST_F(ScreenTest, HelpWaitsForAKeyAndAnEscStartedHelpUnwindsOnEsc) {
  keys("F1 x Esc");
  EXPECT_EQ(run_menu(main_menu), 0);
  // The help text wrapped to 50 in a centred box in the help role.
  const Screen& help = key_waits().at(1);
  EXPECT_EQ(help.row(25), status_row({{"Any Key", "Continue"}}).first);
  const std::vector<std::string> lines = wrap_paragraph(
      "Choose the option that best describes your system.  To choose an option, highlight it and then press the key "
      "marked ENTER, Return, or has the symbol\x11\xC4\xD9 on it.",
      50);
  const int top = 12 - static_cast<int>(lines.size()) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(help.text(15, top + 1 + static_cast<int>(i), 52), drawn("|" + lines[i] + "|"));
    EXPECT_EQ(help.attr(16, top + 1 + static_cast<int>(i)), 31);
  }
  EXPECT_EQ(key_waits().at(2).attr(16, top + 1), 7);  // gone again

  // A menu whose ESC starts the help: ESC in the help leaves the menu by
  // unwinding, any other key goes back to it.
  static constexpr SymNode line_text{SymKind::literal, {.literal = " Only line "}, nullptr};
  static constexpr SymNode help_text{SymKind::literal, {.literal = "Help for the menu."}, nullptr};
  static constexpr SymNode word{SymKind::literal, {.literal = "Help"}, nullptr};
  static constexpr SymNode label{SymKind::literal, {.literal = "ESC"}, nullptr};
  static constexpr MenuItem items[] = {
      {ItemKind::line, &line_text, 0, Action::previous, {}, nullptr},
      {ItemKind::key, &label, 27, Action::help, {.text = &help_text}, &word},
  };
  static constexpr InstallMenu menu{0, 3, items, 0};
  key_waits().clear();
  keys("Esc x Esc Esc");
  bool unwound = false;
  {
    RecoveryPoint point(module_screen, __LINE__);
    try {
      run_menu(menu);
      point.pop();
    } catch (const Unwinding& unwinding) {
      ASSERT_TRUE(point.reached(unwinding));
      unwound = true;
    }
  }
  EXPECT_TRUE(unwound);
  EXPECT_EQ(key_waits().at(1).row(25), status_row({{"Any Key", "Continue"}, {"ESC", "Previous"}}).first);
  EXPECT_EQ(screen_now().row(4), rep(' ', 80));  // the menu's box closed on the way out
}

TEST_F(ScreenTest, StartValidatesEveryPathBeforeTheRunAndOpensTheEditorOfOneThatFails) {
  ProductDir.value = "A:\\ZQ";  // on the source floppy: it cannot be created
  keys("F9 Esc Ctrl-Y");
  type("C:\\GOOD");
  keys("Enter");
  keys("Esc R");  // the run asks for the first distribution disk: restart, out of every menu
  EXPECT_FALSE(attempt(module_screen, __LINE__, [] { run_menu(hard_disk_menu); }));
  EXPECT_TRUE(restart_requested);
  restart_requested = false;
  const Screen& message = key_waits().at(1);
  EXPECT_NE(message.row(14).find("Invalid directory name or format. Press ESC."), std::string::npos);
  EXPECT_EQ(message.attr(40, 14), 79);
  const Screen& editor = key_waits().at(2);
  EXPECT_EQ(editor.text(20, 10, 10), drawn("| A:\\ZQ   "));
  EXPECT_EQ(ProductDir.value, "C:\\GOOD");
  // Only then does the run start, asking for the first distribution disk.
  std::size_t first_prompt = 0;
  for (std::size_t i = 0; i < key_waits().size() && !first_prompt; ++i)
    for (int y = 1; y <= 25; ++y)
      if (key_waits()[i].row(y).find("INSTALL/HELP/PLX") != std::string::npos) first_prompt = i;
  EXPECT_GT(first_prompt, 2u);
  EXPECT_TRUE(std::filesystem::is_directory(drive_c() / "GOOD" / "INCLUDE"));
  EXPECT_TRUE(std::filesystem::is_directory(drive_c() / "GOOD" / "LIB"));
}

TEST_F(ScreenTest, ABadPathIsRefusedAndEditedAgainAndEscKeepsTheValue) {
  keys("Enter");
  type("C:\\ABCDEFGHIJ\\X");  // a middle component of 10 characters
  keys("Enter Esc Ctrl-Y Esc Esc");
  run_menu(hard_disk_menu);
  bool refused = false;
  for (const Screen& s : key_waits())
    refused |= s.row(14).find(" Invalid drive or path.  Press ESC.") != std::string::npos;
  EXPECT_TRUE(refused);
  EXPECT_FALSE(ProductDir.value.has_value());
  EXPECT_EQ(screen_now().row(9), rep(' ', 80));
}

TEST_F(ScreenTest, TheLetterPromptTakesALetterAndEnterOrEsc) {
  const struct {
    std::string keys;
    bool accepted;
    char letter;
  } cases[] = {
      {"Enter", true, 'A'},
      {"b Enter", true, 'B'},
      {"c D F1 1 Enter", true, 'D'},
      {"x Esc", false, 'X'},
  };
  for (const auto& c : cases) {
    char letter = 'A';
    key_waits().clear();
    keys(c.keys);
    EXPECT_EQ(letter_prompt(" Enter the SOURCE drive to use:", letter), c.accepted) << c.keys;
    EXPECT_EQ(letter, c.letter) << c.keys;
  }
  // The question and four blanks in a box on rows 12 to 14, the letter in
  // attribute 112 on the third blank.
  const Screen& s = key_waits().at(0);
  const std::string question = " Enter the SOURCE drive to use:";
  const int left = 40 - static_cast<int>(question.size() + 4) / 2;
  EXPECT_EQ(s.text(left, 13, static_cast<int>(question.size()) + 6), drawn("|" + question + "  A |"));
  EXPECT_EQ(s.text(left, 12, 2), drawn("{~"));
  colour_set = 0;  // where the menu role differs from the letter's 112
  key_waits().clear();
  keys("Enter");
  char letter = 'C';
  EXPECT_TRUE(letter_prompt(question, letter));
  EXPECT_EQ(key_waits().at(0).attr(left + 34, 13), 112);
  EXPECT_EQ(key_waits().at(0).attr(left + 33, 13), 7);
  EXPECT_EQ(key_waits().at(0).ch(left + 34, 13), 'C');
}

}  // namespace

namespace {

TEST_F(ScreenTest, ABoxTheWindowLayerCannotOpenIsTheFatalWindowError) {
  keys("Esc");
  EXPECT_THROW(text_box({std::string(90, 'x')}, 0, 0, 0), FatalEnd);
  ASSERT_EQ(key_waits().size(), 1u);
  const std::string report = key_waits()[0].row(14);
  EXPECT_NE(report.find("Window error: SCREEN, Line #"), std::string::npos) << report;
  EXPECT_NE(report.find(", Winerror#3 Press ESC."), std::string::npos) << report;
}

TEST_F(ScreenTest, EveryDescriptionFitsAboveTheStatusLine) {
  for (const InstallMenu* menu : {&main_menu, &hard_disk_menu, &update_menu, &floppy_menu, &memory_model_menu})
    for (const MenuItem& item : menu->items)
      if (item.kind == ItemKind::line && item.help) {
        destination_drive = 'C';
        const std::string help = expand(item.help);
        EXPECT_LE(wrap_paragraph(help, 78).size(), 5u) << help;  // the box's rows 18 to 24
      }
}

}  // namespace
