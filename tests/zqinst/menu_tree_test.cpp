// The menu tree and its settings: what each leaf stores and shows, the
// completion of file names, the paired numbers, the availability of items
// whose codes the executable lacks, and the handlers' local copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"

using menutest::MenuTest;
using menutest::Shot;

namespace {

// The value column's text of item `item` of menu `menu` in a shot.
std::string value_in(const Shot& shot, int menu, int item, int length) {
  // `left` and `top` are the first column and row inside the frame and `value_column` counts from
  // 1, hence the less one. Row `top` itself is blank, so item 1 is on `top` + 1.
  const zq::Menu& m = zq::menus[static_cast<std::size_t>(menu)];
  return shot.text(m.left + m.value_column - 1, m.top + item, length);
}

}  // namespace

TEST_F(MenuTest, ChoicesStoreTheItemLessOneAndEscKeepsTheValue) {
  // The submenu opens on the current value's item: with 1 stored the bar is on item 2, and two
  // Downs lead to item 4, which stores 3. A first letter chooses at once, without Enter. The last
  // Esc leaves the project menu itself.
  const struct {
    std::string keys;
    int before, after;
    bool modified;
  } cases[] = {
      {"b Enter Esc", 1, 1, true},  // choosing the current value again still counts as a change
      {"b Esc Esc", 1, 1, false},   // Esc in the submenu changes nothing
      {"b Down Down Enter Esc", 1, 3, true},
      {"b l Esc", 0, 3, true},  // "Link" by its first letter
  };
  for (const auto& c : cases) {
    // Set anew for each case, because the settings keep what the case before has stored.
    zq::set_word_at(config(13), static_cast<std::uint16_t>(c.before));
    feed({c.keys});
    bool modified = false;
    zq::project_menu(modified);
    EXPECT_EQ(zq::word_at(config(13)), c.after) << c.keys;
    EXPECT_EQ(modified, c.modified) << c.keys;
  }
}

TEST_F(MenuTest, TheSubmenuOpensOnTheCurrentValue) {
  // The bar is expected on the item one above the stored value, except for code 19, which holds a
  // number of lines: 50 means item 2 and anything else item 1.
  const struct {
    std::string path;  // keys that open the submenu
    int code, value, submenu, current;
  } cases[] = {
      {"c m", 8, 4, 7, 5},     // Large
      {"l m", 4, 3, 19, 4},    // Detailed
      {"e s", 19, 50, 22, 2},  // 43/50 lines
      {"e s", 19, 30, 22, 1},  // neither 25 nor 50: item 1
  };
  for (const auto& c : cases) {
    if (c.code == 19) zq::set_word_at(config(c.code), static_cast<std::uint16_t>(c.value));
    else config(c.code)[0] = static_cast<std::uint8_t>(c.value);
    // Each string is one group of keys, and shot i is the screen just before group i is fed. Shot
    // 1 therefore shows the submenu open. The three Escs leave the submenu, its parent and the
    // options menu.
    menutest::KeyFeeder& keys = feed({c.path, "Esc Esc Esc"});
    bool modified = false;
    zq::options_menu(modified);
    const zq::Menu& menu = zq::menus[static_cast<std::size_t>(c.submenu)];
    const Shot& shot = keys.shots.at(1);
    EXPECT_EQ(shot.attr(menu.left, menu.top + c.current), 0x0F) << c.path << " " << c.value;
    EXPECT_FALSE(modified);
  }
}

TEST_F(MenuTest, ScreenSizeStoresTwentyFiveOrFifty) {
  for (const auto& [keys, stored] :
       std::vector<std::pair<std::string, int>>{{"e s 4 Esc Esc", 50}, {"e s 2 Esc Esc", 25}}) {
    // Neither 25 nor 50, and with both bytes in use: a store of the low byte alone would leave
    // 0x1232 instead of 50.
    zq::set_word_at(config(19), 0x1234);
    feed({keys});
    bool modified = false;
    zq::options_menu(modified);
    EXPECT_EQ(zq::word_at(config(19)), stored) << keys;
    EXPECT_TRUE(modified);
  }
}

TEST_F(MenuTest, TogglesCyclesAndEditorBits) {
  // `iface` picks the block the code belongs to and `wide` whether it is read as a word or as one
  // byte. The value 0x0100 for code 23 has a zero low byte, so a toggle that looked at that byte
  // alone would take it for Off and store 1. The editor bits share one word: 0x0401 with bit
  // 0x0008 flipped is 0x0409, and the other bits must stay.
  const struct {
    std::string keys;
    int code;
    bool iface, wide;
    int before, after;
  } cases[] = {
      {"c c c Esc Esc Esc", 219, false, false, 1, 0},          // Calling convention
      {"c c c Esc Esc Esc", 219, false, false, 7, 0},          // anything but 0 becomes 0
      {"c c f Esc Esc Esc", 202, false, false, 1, 2},          // Floating point cycles...
      {"c c f Esc Esc Esc", 202, false, false, 2, 0},          // ...back to 0 after the last
      {"c c o Esc Esc Esc", 23, false, true, 0x0100, 0},       // a 16-bit toggle
      {"c e d Esc Esc Esc", 207, false, false, 0, 1},          // Display warnings
      {"e m Esc Esc", 3, false, true, 2, 0},                   // Message tracking
      {"e f Esc Esc", 10, true, true, 0, 1},                   // Full graphics save (interface block)
      {"e o u Esc Esc Esc", 2, true, true, 0x0401, 0x0409},    // Use tabs: bit 0x0008
      {"e o o Esc Esc Esc", 2, true, true, 0x0401, 0x0001},    // Optimal fill: bit 0x0400
      {"e o b i Esc Esc Esc", 2, true, true, 0x0000, 0x0801},  // Backspace unindents, Insert mode
      {"e o m Esc Esc Esc", 16, true, true, 1, 0},             // EMS
      {"c e l a Esc Esc Esc Esc", 101, false, false, 0, 1},    // Less common errors, A
  };
  for (const auto& c : cases) {
    // The span refers to the live setting, so the same `bytes` gives the value before the menu
    // runs and the result after it.
    const std::span<std::uint8_t> bytes = c.iface ? iface(c.code) : config(c.code);
    if (c.wide) zq::set_word_at(bytes, static_cast<std::uint16_t>(c.before));
    else bytes[0] = static_cast<std::uint8_t>(c.before);
    feed({c.keys});
    bool modified = false;
    zq::options_menu(modified);
    EXPECT_EQ(c.wide ? zq::word_at(bytes) : bytes[0], c.after) << c.keys;
    EXPECT_TRUE(modified) << c.keys;
  }
}

TEST_F(MenuTest, ValuesAreShownInTheirWords) {
  config(207)[0] = 0;
  config(208)[0] = 100;
  config(209)[0] = 5;
  // show_menu draws the box and show_menu_values fills in the value column. After a change the
  // second call alone is enough.
  zq::show_menu(11);
  zq::show_menu_values(11);
  EXPECT_EQ(value_in(now(), 11, 1, 4), "100 ");
  // These numbers are set right in at least two places, so 5 has a blank before it.
  EXPECT_EQ(value_in(now(), 11, 2, 4), " 5  ");
  EXPECT_EQ(value_in(now(), 11, 3, 4), "On  ") << "Display warnings shows On for 0";
  config(207)[0] = 1;
  zq::show_menu_values(11);
  // The fourth cell is read as well, so that a character left over from an earlier, longer value
  // would be noticed.
  EXPECT_EQ(value_in(now(), 11, 3, 4), "Off ");

  zq::set_word_at(iface(15), 20000);
  config(17)[0] = 8;
  // Only bit 0x0002 is set, so item 1 shows Off and item 2 On.
  zq::set_word_at(iface(2), 0x0002);
  zq::show_menu(21);
  zq::show_menu_values(21);
  EXPECT_EQ(value_in(now(), 21, 1, 5), "Off  ");
  EXPECT_EQ(value_in(now(), 21, 2, 5), "On   ");
  // Unlike the two-place numbers of menu 11, this one starts at the left with no blank.
  EXPECT_EQ(value_in(now(), 21, 6, 5), "8    ");
  EXPECT_EQ(value_in(now(), 21, 7, 5), "20000");

  set_text(303, "C:\\PROJECTS\\BIGNAME.PRJ");
  set_text(307, "DEBUG;TRACE");
  config(8)[0] = 3;
  zq::show_menu(3);
  zq::show_menu_values(3);
  EXPECT_EQ(value_in(now(), 3, 1, 13), "C:\\PROJECTS  ") << "the first 11 characters";
  zq::show_menu(6);
  zq::show_menu_values(6);
  EXPECT_EQ(value_in(now(), 6, 1, 8), "Compact ");
  EXPECT_EQ(value_in(now(), 6, 2, 8), "DEBUG;  ") << "the first 6 characters";
}

TEST_F(MenuTest, FileNamesAreCompletedAfterAChange) {
  // A completed name gets only what it lacks: "FOO" gains the extension, a path ending in a
  // backslash gains base name and extension, and "MYPROJ.XYZ" already has both. Typing at once
  // replaces the old text, which is why "OLD.PRJ" leaves no trace.
  const struct {
    std::string keys;  // from menu 3 (project) or 2 (compile) or 23 (directories via options)
    int code;
    std::string before, after;
    bool modified;
  } cases[] = {
      {"p text:MYPROJ Enter Esc", 303, "OLD.PRJ", "MYPROJ.PRJ", true},
      {"p text:MYPROJ.XYZ Enter Esc", 303, "OLD.PRJ", "MYPROJ.XYZ", true},
      {"p Ctrl-Y Enter Esc", 303, "OLD.PRJ", "", true},  // an emptied name stays empty
      {"p text:FOO Enter Esc", 321, "", "FOO.C", true},
      {"p text:C:\\SRC\\ Enter Esc", 321, "", "C:\\SRC\\NONAME.C", true},
      {"p Enter Esc", 321, "FOO", "FOO", false},  // no change: no completion
      {"d p text:MYPICK Enter Esc Esc", 319, "ZQPICK.PCK", "MYPICK.PCK", true},
      {"d o text:C:\\OUT Enter Esc Esc", 300, "", "C:\\OUT", true},  // a directory is not completed
  };
  for (const auto& c : cases) {
    set_text(c.code, c.before);
    feed({c.keys});
    bool modified = false;
    // The code also decides which menu function reads the keys, since "p" means another item in
    // each of the three menus.
    if (c.code == 303) zq::project_menu(modified);
    else if (c.code == 321) zq::compile_menu(modified);
    else zq::options_menu(modified);
    EXPECT_EQ(text_of(c.code), c.after) << c.keys;
    EXPECT_EQ(modified, c.modified) << c.keys;
  }
}

TEST_F(MenuTest, AnUnchangedTextIsRewrittenWithZerosButIsNoChange) {
  std::span<std::uint8_t> args = config(317);
  // The slot holds "A###", a NUL and then rubbish up to its end. Enter stores the same text but
  // clears everything after it, and since the text itself is equal, `modified` must stay false.
  std::fill(args.begin(), args.end(), '#');
  args[4] = 0;
  args[0] = 'A';
  feed({"a Enter Esc"});
  bool modified = false;
  zq::options_menu(modified);
  EXPECT_FALSE(modified);
  std::vector<std::uint8_t> expected(129, 0);
  expected[0] = 'A';
  expected[1] = expected[2] = expected[3] = '#';
  EXPECT_EQ(std::vector<std::uint8_t>(args.begin(), args.end()), expected);
}

TEST_F(MenuTest, ATextKeepsItsNulWithinTheBytesTheFileHasForIt) {
  // The slot has room for more, but the file is said to have only ten bytes for this code. Nine of
  // the sixteen typed characters fit before the NUL.
  zq::settings.config_size[317] = 10;
  feed({"a text:ABCDEFGHIJKLMNOP Enter Esc"});
  bool modified = false;
  zq::options_menu(modified);
  EXPECT_EQ(text_of(317), "ABCDEFGHI");
}

TEST_F(MenuTest, ClearProjectEmptiesTheWholeSlot) {
  std::span<std::uint8_t> project = config(303);
  // Filled to the last byte with no NUL, so that putting a zero in the first byte alone would not
  // pass.
  std::fill(project.begin(), project.end(), 'x');
  feed({"c Esc"});
  bool modified = false;
  zq::project_menu(modified);
  EXPECT_TRUE(modified);
  EXPECT_TRUE(std::all_of(project.begin(), project.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(MenuTest, PairedNumbersRewriteTheirTextSlots) {
  // Each number is kept twice, as a byte under `code` and as digits under `text_code`, and the two
  // must change together. Codes 304 to 306 hold at least two places, so 5 becomes " 5"; code 318
  // has no leading blank.
  const struct {
    std::string keys;
    int code, text_code;
    std::string text;
    int stored;
  } cases[] = {
      {"c s i Ctrl-Y text:5 Enter Esc Esc Esc", 210, 304, " 5", 5},
      {"c s i Ctrl-Y text:32 Enter Esc Esc Esc", 210, 304, "32", 32},
      {"c e e Ctrl-Y text:100 Enter Esc Esc Esc", 208, 305, "100", 100},
      {"c e w Ctrl-Y text:0 Enter Esc Esc Esc", 209, 306, " 0", 0},
      {"e o t Ctrl-Y text:4 Enter Esc Esc Esc", 17, 318, "4", 4},
  };
  for (const auto& c : cases) {
    std::span<std::uint8_t> text_slot = config(c.text_code);
    // The rubbish shows that all eleven bytes are rewritten: for 5 they become a blank, the digit
    // and nine zeros.
    std::fill(text_slot.begin(), text_slot.end(), '#');
    feed({c.keys});
    bool modified = false;
    zq::options_menu(modified);
    EXPECT_EQ(config(c.code)[0], c.stored) << c.keys;
    EXPECT_TRUE(modified);
    std::vector<std::uint8_t> expected(11, 0);
    std::copy(c.text.begin(), c.text.end(), expected.begin());
    EXPECT_EQ(std::vector<std::uint8_t>(text_slot.begin(), text_slot.end()), expected) << c.keys;
  }
  // Enter on the same number changes neither slot.
  config(210)[0] = 7;
  std::span<std::uint8_t> text_slot = config(304);
  std::fill(text_slot.begin(), text_slot.end(), '#');
  feed({"c s i Enter Esc Esc Esc"});
  bool modified = false;
  zq::options_menu(modified);
  EXPECT_FALSE(modified);
  // An unchanged number leaves its text slot alone, whereas an unchanged text is written back with
  // zeros behind it.
  EXPECT_EQ(text_slot[0], '#');
}

TEST_F(MenuTest, TheBufferSizeIsASixteenBitNumber) {
  // 32767 is the largest signed 16-bit value. The 65534 typed next would be -2 as a signed word,
  // so the field has to take the number as unsigned.
  zq::set_word_at(iface(15), 32767);
  feed({"e o e Ctrl-Y text:65534 Enter Esc Esc Esc"});
  bool modified = false;
  zq::options_menu(modified);
  EXPECT_EQ(zq::word_at(iface(15)), 65534);
  EXPECT_TRUE(modified);
}

TEST_F(MenuTest, SegmentNamesHaveTheirKindInTitleAndPrompt) {
  set_text(312, "OLDGROUP");
  // The groups are cut so that shot 1 shows the names menu and shot 2 the editor over it. Enter
  // closes the editor, and the four Escs go back through the menus to the end of options_menu.
  menutest::KeyFeeder& keys = feed({"c n d", "g", "text:DGROUP Enter Esc Esc Esc Esc"});
  bool modified = false;
  zq::options_menu(modified);
  EXPECT_EQ(text_of(312), "DGROUP");
  EXPECT_EQ(text_of(309), "") << "the Code kind's group is another slot";
  EXPECT_TRUE(modified);
  const zq::Menu& names = zq::menus[17];
  // Starts one column left of and one row above the inside, and is two columns wider, to take in
  // the corners of the frame.
  EXPECT_EQ(keys.shots.at(1).text(names.left - 1, names.top - 1, names.width + 2), "+- Data names -+")
      << "menu 17's title";
  // The menu's bottom frame is on row `top` + `height`, so the editor's top frame is on the row
  // right below it.
  const std::string editor_top = keys.shots.at(2).row_text(names.top + names.height + 1);
  EXPECT_NE(editor_top.find(" Data group name "), std::string::npos) << editor_top;
}

TEST_F(MenuTest, ValueMenusKeepLocalCopiesUntilEsc) {
  config(219)[0] = 0;
  menutest::KeyFeeder& keys = feed({"c c", "c", "Esc", "Esc Esc"});
  std::vector<int> stored;
  // Runs before each group is fed, so stored[2] is the setting after the toggle and before Esc,
  // and stored[3] the one after Esc. It has to be set before options_menu starts to take keys.
  keys.on_wait = [&](int) { stored.push_back(config(219)[0]); };
  bool modified = false;
  zq::options_menu(modified);
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[2], 0) << "toggled, but only in the menu's copy";
  EXPECT_EQ(value_in(keys.shots[2], 8, 1, 6), "Pascal") << "the menu shows its copy";
  EXPECT_EQ(stored[3], 1) << "stored back on Esc";
  EXPECT_TRUE(modified);
}

TEST_F(MenuTest, ItemsWhoseCodesAreAbsentAreDisabled) {
  // `config` and `iface` number their codes separately: 9 disables an item in the first and
  // nothing in the second. Code 318 is the text half of a pair too, but unlike 304 its absence
  // disables nothing. Each pair in `disabled` is a menu and an item.
  const struct {
    std::set<int> config, iface;
    std::vector<std::pair<int, int>> disabled;
  } cases[] = {
      {{}, {}, {}},
      {{}, {1}, {{1, 5}}},
      {{}, {8}, {{1, 5}}},
      {{}, {13}, {{1, 7}}},
      {{}, {6}, {{1, 6}}},
      {{}, {2}, {{20, 9}}},
      {{304}, {}, {{10, 1}}},  // the text half of a pair is enough
      {{133, 120, 100}, {}, {{13, 8}, {14, 7}, {13, 1}}},
      {{311}, {}, {{16, 2}}},
      {{9}, {}, {{20, 6}}},
      {{318, 123, 125, 211, 212, 223, 224, 225}, {9}, {}},  // these disable nothing
  };
  for (const auto& c : cases) {
    // Starts afresh with the case's absent codes, so that no item stays disabled from the case
    // before.
    start(3, c.config, c.iface);
    // Goes through all items of all menus, so an item disabled by mistake fails as surely as one
    // left enabled.
    for (int menu = 1; menu <= zq::last_menu; ++menu) {
      const zq::Menu& m = zq::menus[static_cast<std::size_t>(menu)];
      for (int item = 1; item <= m.count; ++item) {
        const bool expected_off =
            std::find(c.disabled.begin(), c.disabled.end(), std::pair{menu, item}) != c.disabled.end();
        EXPECT_EQ(m.item_enabled(item), !expected_off) << "menu " << menu << " item " << item;
      }
    }
  }
}

TEST_F(MenuTest, ADisabledLeafIsNotChanged) {
  start(3, {220});
  // A toggle that went through would turn this 0 into 1.
  config(220)[0] = 0;
  // Choosing the disabled item brings up a message that takes the first Esc; the other three leave
  // code generation, the compiler menu and the options.
  feed({"c c s", "Esc", "Esc Esc Esc"});
  bool modified = false;
  zq::options_menu(modified);
  EXPECT_EQ(config(220)[0], 0);
  EXPECT_FALSE(modified);
}

TEST_F(MenuTest, TheTreeLaysOutEveryMenuOnTheScreen) {
  for (int menu = 1; menu <= zq::last_menu; ++menu) {
    const zq::Menu& m = zq::menus[static_cast<std::size_t>(menu)];
    // The frame lies one cell outside the inside area, so these limits keep it on the screen too.
    // The bottom frame may reach row 24 at most, which leaves row 25 to the prompt.
    EXPECT_GE(m.left - 1, 1) << menu;
    EXPECT_LE(m.left + m.width, 80) << menu;
    EXPECT_GE(m.top - 1, 1) << menu;
    EXPECT_LE(m.top + m.height, 24) << menu;
    EXPECT_GT(m.count, 0) << menu;
  }
  // The values take the last 12 columns of menu 8 and the last 21 of menu 23. Menu 8 is 41 wide
  // inside, so its values start at 30, which is screen column 48 when the inside starts at column
  // 19.
  EXPECT_EQ(zq::menus[8].value_column, zq::menus[8].width - 11);
  EXPECT_EQ(zq::menus[23].value_column, zq::menus[23].width - 20);
  EXPECT_EQ(zq::menus[12].left, 15);
  EXPECT_EQ(zq::menus[12].top, 10);
}
