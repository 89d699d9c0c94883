// The command-key editor, the colour menu and the display dialogues in the
// test process: keys pressed at each wait, the screen as the user sees it
// then, and the interface blocks afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "colours.h"
#include "command_keys.h"
#include "display.h"
#include "menu_fixture.h"

using menutest::MenuTest;
using menutest::Shot;

namespace {

using namespace zq;

constexpr std::uint8_t ctrl_key(char c) { return static_cast<std::uint8_t>(c - '@'); }

KeySequence keys(std::initializer_list<std::uint8_t> bytes) {
  KeySequence sequence;
  for (std::uint8_t b : bytes) sequence.bytes[sequence.length++] = b;
  return sequence;
}

std::string repeat(const std::string& key, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += key + " ";
  return out;
}

class CommandKeyScreen : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    std::ranges::copy(factory_command_block(), iface(1).begin());
    std::ranges::fill(iface(8), 0);
  }
  CommandBlock block() {
    CommandBlock copy{};
    std::copy_n(iface(1).begin(), copy.size(), copy.begin());
    return copy;
  }
  CommandLists lists() { return unpack_command_block(block()); }
  // Runs the editor on the batches; true when it set the modified flag.
  bool run(std::vector<std::string> batches) {
    feed(std::move(batches));
    bool modified = false;
    editor_commands(modified);
    return modified;
  }
  void set_lists(const CommandLists& lists) {
    CommandBlock copy = block();
    ASSERT_TRUE(pack_command_block(lists, copy));
    std::ranges::copy(copy, iface(1).begin());
  }
};

// To slot 7 "Scroll Up" (empty in the secondary list) and into its secondary sequence.
const std::string to_scroll_up_secondary = repeat("Down", 7) + "Right ";

TEST_F(CommandKeyScreen, TheListShowsNamesSequencesModesAndLegends) {
  auto& feeder = feed({"Down Right", "Left End PgUp", "Esc"});
  bool modified = false;
  editor_commands(modified);
  EXPECT_FALSE(modified);
  ASSERT_EQ(feeder.shots.size(), 3u);
  const Shot& first = feeder.shots[0];
  EXPECT_EQ(first.text(34, 1, 14), "Install Editor");
  EXPECT_EQ(first.row_text(2), "Command name            Primary                     Secondary                   ");
  EXPECT_EQ(first.text(1, 3, 12), "------------");
  EXPECT_EQ(first.text(1, 4, 9), "New Line ");
  EXPECT_EQ(static_cast<unsigned char>(first.rows[3][22]), '*');
  EXPECT_EQ(first.text(25, 4, 8), "<CtrlM> ");
  EXPECT_EQ(static_cast<unsigned char>(first.rows[3][50]), 0xF9);
  EXPECT_EQ(first.text(53, 4, 7), "<CtrlM>");
  EXPECT_EQ(first.text(25, 5, 7), "<CtrlS>");
  EXPECT_EQ(first.text(53, 5, 5), "<Lft>");
  // Hidden slots 17 to 20 are skipped.
  EXPECT_EQ(first.text(1, 20, 14), "Bottom of File");
  EXPECT_EQ(first.text(1, 21, 19), "Move to Block Begin");
  EXPECT_EQ(first.text(25, 21, 14), "<CtrlQ><CtrlB>");
  // The cursor's sequence, the others, the legends with the current mode.
  EXPECT_EQ(first.attr(25, 4), palette.key_edited);
  EXPECT_EQ(first.attr(53, 4), palette.key_normal);
  EXPECT_EQ(first.attr(25, 5), palette.key_normal);
  EXPECT_NE(first.row_text(24).find("-restore factory defaults"), std::string::npos);
  EXPECT_EQ(first.text(2, 25, 13), "F4-Key modes:");
  const std::size_t wordstar = first.row_text(25).find("(*)-WordStar-like");
  ASSERT_NE(wordstar, std::string::npos);
  EXPECT_EQ(first.attr(static_cast<int>(wordstar) + 1, 25), palette.bar);
  EXPECT_NE(first.row_text(25).find("-Ignore case"), std::string::npos);
  // The cursor's sequence moves with it, down and across.
  const Shot& moved = feeder.shots[1];
  EXPECT_EQ(moved.attr(25, 4), palette.key_normal);
  EXPECT_EQ(moved.attr(25, 5), palette.key_normal);
  EXPECT_EQ(moved.attr(53, 5), palette.key_edited);
  // End shows the last page, PgUp goes 18 back keeping the cursor's row.
  const Shot& paged = feeder.shots[2];
  EXPECT_EQ(paged.text(1, 4, 11), "Insert Line");
  EXPECT_EQ(paged.text(1, 22, 11), "Write Block");
  EXPECT_EQ(paged.attr(25, 22), palette.key_edited);
  // Nothing changed: the block is as it was.
  EXPECT_EQ(block(), factory_command_block());
}

TEST_F(CommandKeyScreen, KAfterCtrlQIsStoredAsTheModeSays) {
  const struct {
    int f4_presses;
    KeySequence stored;
    KeyMode mode;
  } cases[] = {
      {0, keys({ctrl_key('Q'), ctrl_key('K')}), wordstar_like},
      {1, keys({ctrl_key('Q'), 'K'}), ignore_case},
      {2, keys({ctrl_key('Q'), 'k'}), verbatim},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_TRUE(run({repeat("F4", c.f4_presses) + to_scroll_up_secondary + "Enter Ctrl-Q k Enter Esc"}));
    const CommandEntry entry = lists().secondary[7];
    EXPECT_EQ(entry.sequence, c.stored) << c.f4_presses;
    EXPECT_EQ(entry.mode, c.mode);
    EXPECT_EQ(lists().primary[7].sequence, keys({ctrl_key('W')}));
  }
}

TEST_F(CommandKeyScreen, EscGivesTheEntryItsModeBackAndKeepsTheModeForNewKeys) {
  // New Line's secondary CtrlM is verbatim; opened in the WordStar-like mode
  // and abandoned, then Scroll Up's secondary gets Ctrl-Q k.
  auto& feeder = feed({"Right Enter", "Esc", "Left " + to_scroll_up_secondary + "Enter Ctrl-Q k Enter Esc"});
  bool modified = false;
  editor_commands(modified);
  EXPECT_TRUE(modified);
  ASSERT_EQ(feeder.shots.size(), 3u);
  const Shot& after_esc = feeder.shots[2];
  const std::size_t wordstar = after_esc.row_text(25).find("(*)-WordStar-like");
  ASSERT_NE(wordstar, std::string::npos);
  EXPECT_EQ(after_esc.attr(static_cast<int>(wordstar) + 1, 25), palette.bar);
  const CommandLists after = lists();
  EXPECT_EQ(after.secondary[0].mode, verbatim);
  EXPECT_EQ(after.secondary[0].sequence, keys({ctrl_key('M')}));
  EXPECT_EQ(after.secondary[7].sequence, keys({ctrl_key('Q'), ctrl_key('K')}));
  EXPECT_EQ(after.secondary[7].mode, wordstar_like);
}

TEST_F(CommandKeyScreen, EditingRefusesWhatASequenceMayNotHold) {
  const struct {
    const char* what;
    std::string keys;
    const char* message;  // row 25 while it waits, empty for none
    KeySequence stored;   // once the rest of the keys accept and leave
  } cases[] = {
      {"a letter first", "F4 F4 " + to_scroll_up_secondary + "Enter a",
       "First character in command cannot be alphanumeric", KeySequence{}},
      {"lower case in ignore case", "F4 F4 " + to_scroll_up_secondary + "Enter Ctrl-Q k Enter Enter F4 F4 Enter",
       "Lower-case letters not allowed in \"Ignore case\" mode", keys({ctrl_key('Q'), 'k'})},
      {"letters in WordStar mode", "F4 F4 " + to_scroll_up_secondary + "Enter Ctrl-Q K Enter Enter F4 Enter",
       "Letters not allowed in \"WordStar-like\" mode. Use control chars", keys({ctrl_key('Q'), 'K'})},
      {"F1", to_scroll_up_secondary + "Enter F1", "<F1> can not be overridden", KeySequence{}},
      {"AltF1", to_scroll_up_secondary + "Enter Alt-F1", "<AltF1> can not be overridden", KeySequence{}},
      {"a hot key refused", to_scroll_up_secondary + "Enter Alt-X",
       "<AltX> is a built-in hot key, override it in the Editor? (Y/N)", KeySequence{}},
  };
  for (const auto& c : cases) {
    SetUp();
    std::ranges::copy(std::array<std::uint8_t, 4>{2, 0, 45, 0}, iface(8).begin());  // AltX is a hot key
    // The refused key leaves the sequence as it was; Esc (or N) goes on,
    // Esc abandons the edit, Esc leaves.
    const std::string answer = std::string(c.message).find("(Y/N)") != std::string::npos ? "N" : "Esc";
    auto& feeder = feed({c.keys, answer + " Esc Esc"});
    bool modified = false;
    editor_commands(modified);
    ASSERT_GE(feeder.shots.size(), 2u) << c.what;
    EXPECT_EQ(feeder.shots[1].text(1, 25, static_cast<int>(std::string(c.message).size())), c.message) << c.what;
    EXPECT_EQ(display_sequence(lists().secondary[7].sequence), display_sequence(c.stored)) << c.what;
  }
}

TEST_F(CommandKeyScreen, EnterBackspaceAndEscAreToldFromTheirControlCharactersByScanCode) {
  std::ranges::copy(std::array<std::uint8_t, 4>{2, 0, 45, 0}, iface(8).begin());
  const struct {
    std::string keys;
    KeySequence stored;
  } cases[] = {
      {"Ctrl-J Ctrl-M Ctrl-H Ctrl-[ Enter", keys({10, 13, 8, 27})},
      {"Ctrl-Y Ctrl-B Backspace Enter", keys({ctrl_key('Y')})},
      {"F5 Backspace Ctrl-Y Enter", keys({ctrl_key('Y')})},                 // both bytes of an extended key go
      {"Ctrl-Y Ctrl-B Esc", KeySequence{}},                                 // Esc abandons
      {"Ctrl-Y F2 Enter", KeySequence{}},                                   // F2 restores the start
      {"Ctrl-Y ` F3 ` ` Enter", keys({ctrl_key('Y'), 0, 61, '`'})},         // a backquote takes the next key as it is
      {"Alt-X Y Ctrl-Y Enter", keys({0, 45, ctrl_key('Y')})},               // a hot key let through
      {"Ctrl-A Ctrl-B Ctrl-C Ctrl-D F5 Enter", keys({1, 2, 3, 4, 0, 63})},  // 4 bytes and an extended key: 6
      {"Ctrl-A Ctrl-B Ctrl-C Ctrl-D Ctrl-E F5 Enter", keys({1, 2, 3, 4, 5})},  // one byte left: refused
      {"Ctrl-A Ctrl-B Ctrl-C Ctrl-D Ctrl-E Ctrl-F Ctrl-G Enter", keys({1, 2, 3, 4, 5, 6})},
  };
  for (const auto& c : cases) {
    SetUp();
    std::ranges::copy(std::array<std::uint8_t, 4>{2, 0, 45, 0}, iface(8).begin());
    run({to_scroll_up_secondary + "Enter " + c.keys + " Esc"});
    EXPECT_EQ(display_sequence(lists().secondary[7].sequence), display_sequence(c.stored)) << c.keys;
  }
}

TEST_F(CommandKeyScreen, ConflictsAreShownAndKeepTheEditorOpenUntilCorrected) {
  // Scroll Up's primary Ctrl-W becomes Ctrl-Q, the start of Left of Line and more.
  auto& feeder = feed({repeat("Down", 7) + "Enter F3 Ctrl-Q Enter Esc", "Esc", "R Esc"});
  bool modified = false;
  editor_commands(modified);
  EXPECT_TRUE(modified);
  ASSERT_EQ(feeder.shots.size(), 3u);
  const Shot& message = feeder.shots[1];
  EXPECT_EQ(message.text(1, 25, 38), "Command conflicts need to be corrected");
  EXPECT_EQ(message.attr(25, 15), palette.key_conflict);  // Left of Line, Ctrl-Q Ctrl-S
  EXPECT_EQ(message.attr(25, 20), palette.key_conflict);
  EXPECT_EQ(message.attr(25, 10), palette.key_normal);
  EXPECT_EQ(message.attr(53, 15), palette.key_normal);
  const Shot& browsing = feeder.shots[2];
  EXPECT_EQ(browsing.text(25, 11, 7), "<CtrlQ>");
  EXPECT_EQ(block(), factory_command_block());
}

TEST_F(CommandKeyScreen, AChangeThatOverflowsThreeHundredBytesIsRefusedWithTheBlockUnchanged) {
  // 31 sequences of six, one of three and 39 empty: 299 bytes.
  CommandLists full = lists();
  for (int i = 0; i < command_count; ++i) {
    CommandEntry& entry = full.secondary[static_cast<std::size_t>(i)];
    entry.mode = verbatim;
    entry.sequence = i < 31    ? keys({2, static_cast<std::uint8_t>(33 + i), 'x', 'x', 'x', 'x'})
                     : i == 31 ? keys({3, 'x', 'x'})
                               : KeySequence{};
  }
  ASSERT_EQ(packed_size(full.secondary), 299u);
  set_lists(full);
  const CommandBlock before = block();
  auto& feeder = feed({"End Right Enter Ctrl-Y Ctrl-Y Ctrl-Y Enter Esc", "Esc", "Enter F3 Ctrl-Y Ctrl-Y Enter Esc"});
  CommandBlock at_message{};
  feeder.on_wait = [&](int wait) {
    if (wait == 1) at_message = block();
  };
  bool modified = false;
  editor_commands(modified);
  ASSERT_EQ(feeder.shots.size(), 3u);
  EXPECT_EQ(feeder.shots[1].text(1, 25, 35), "Command keys exceed available space");
  EXPECT_EQ(at_message, before);
  // Two keys fit exactly.
  EXPECT_EQ(lists().secondary[70].sequence, keys({25, 25}));
  EXPECT_EQ(packed_size(lists().secondary), 300u);
  EXPECT_TRUE(modified);
}

TEST_F(CommandKeyScreen, LeavingUnchangedNeverRewritesTheBlockEvenWithConflictsInIt) {
  CommandLists clashing = lists();
  clashing.primary[7].sequence = keys({ctrl_key('K')});
  set_lists(clashing);
  const CommandBlock before = block();
  auto& feeder = feed({"Down Enter Esc PgDn Esc"});
  bool modified = false;
  editor_commands(modified);
  EXPECT_FALSE(modified);
  EXPECT_EQ(block(), before);
  EXPECT_EQ(feeder.shots.size(), 1u);
}

TEST_F(CommandKeyScreen, RestoringFactoryDefaultsWritesTheFactoryBlockAtOnce) {
  CommandLists changed = lists();
  changed.primary[0].sequence = keys({ctrl_key('J')});
  set_lists(changed);
  iface(1)[0] = 0x2C;  // a capacity of its own
  auto& feeder = feed({"R", "Esc"});
  feeder.on_wait = [&](int wait) {
    if (wait == 1) {
      EXPECT_EQ(block(), factory_command_block());
    }
  };
  bool modified = false;
  editor_commands(modified);
  EXPECT_TRUE(modified);
  EXPECT_EQ(feeder.shots[1].text(25, 4, 7), "<CtrlM>");
  EXPECT_EQ(block(), factory_command_block());
}

// --- The display mode and the window split ----------------------------------

class DisplayScreens : public MenuTest {
 protected:
  std::uint8_t& mode() { return iface(6)[0]; }
  std::uint8_t& snow() { return iface(7)[0]; }
  std::uint8_t& split() { return iface(5)[0]; }
};

TEST_F(DisplayScreens, ModesAndSnowAnswersAreStored) {
  const struct {
    std::string keys;
    std::uint8_t mode, snow;
    bool snow_test;
  } cases[] = {
      {"M", 7, 0, false},                       // Monochrome: no test, snow checking off
      {"C", 3, 1, true},                        // Color, then "Yes..."
      {"B", 2, 0, true},    {"L", 2, 2, true},  // LCD or composite is black and white
      {"D", 0xFF, 1, true},
  };
  const std::string snow_answers[] = {"", "Y", "N", "M", "Y"};
  int n = 0;
  for (const auto& c : cases) {
    SetUp();
    mode() = 3, snow() = 2;
    std::vector<std::string> batches = {c.keys};
    if (c.snow_test) batches.insert(batches.end(), {"x", snow_answers[n]});
    auto& feeder = feed(batches);
    bool modified = false;
    display_mode_menu(modified);
    EXPECT_EQ(mode(), c.mode) << c.keys;
    EXPECT_EQ(snow(), c.snow) << c.keys;
    EXPECT_EQ(modified, c.mode != 3 || c.snow != 2);
    EXPECT_EQ(feeder.shots.size(), c.snow_test ? 3u : 1u);
    ++n;
  }
}

TEST_F(DisplayScreens, TheSnowTestBlinksRow25sTailTouchesTheScreenAndStopsAtTheKey) {
  mode() = 0xFF, snow() = 0;
  auto& feeder = feed({"Down Enter", "x", "Esc", "Esc"});
  bool modified = false;
  display_mode_menu(modified);
  ASSERT_EQ(feeder.shots.size(), 4u);
  const Shot& test = feeder.shots[1];
  const std::string question = "Conducting video test. Is your screen \"snowy\" now?  Press any key to answer...";
  EXPECT_EQ(test.text(1, 25, static_cast<int>(question.size())), question);
  const int tail = static_cast<int>(question.find('?')) + 2;
  for (int column = 1; column < tail; ++column) EXPECT_EQ(test.attr(column, 25) & 0x80, 0) << column;
  for (int column = tail; column <= 80; ++column) EXPECT_EQ(test.attr(column, 25) & 0x80, 0x80) << column;
  // Menu 27 keeps Color under the bar while menu 28 asks, on the stored snow value.
  const Shot& question_menu = feeder.shots[2];
  const Menu& menu27 = menus[27];
  EXPECT_EQ(question_menu.attr(menu27.left, menu27.top + 2), palette.bar);
  EXPECT_EQ(menus[28].current, 2);
  EXPECT_EQ(question_menu.row_text(25).find("Conducting"), std::string::npos);
  // Esc in menu 28 keeps the new mode and goes back to menu 27.
  EXPECT_EQ(mode(), 3);
  EXPECT_EQ(snow(), 0);
  EXPECT_TRUE(modified);
  EXPECT_EQ(feeder.shots[3].attr(menu27.left, menu27.top + 2), palette.bar);
}

// A display that, at its n-th pump (every memory access and key check
// pumps it), paints the whole text screen with one cell, and presses a key
// at the program's k-th idle wait.
class ScreenPainter final : public kitpc::Display {
 public:
  ScreenPainter(long paint_at, int key_at) : paint_at_(paint_at), key_at_(key_at) {}
  void pump() override {
    if (++pumps_ != paint_at_) return;
    auto& screen = dostest::machine().screen();
    for (std::size_t offset = 0; offset < 4000; offset += 2) {
      screen.poke(offset, 'Z');
      screen.poke(offset + 1, 0x1E);
    }
  }
  void wait(std::int64_t deadline_us, bool wake_on_input) override {
    auto& clock = static_cast<kitpc::VirtualClock&>(dostest::machine().clock());
    if (!wake_on_input) {
      if (deadline_us != forever) clock.advance_to(deadline_us);
      return;
    }
    if (++waits_ != key_at_) return;
    input().key({'x', 0x2D});
    pumps_at_key_ = pumps_;
  }
  // Memory accesses and key checks after the key was pressed.
  long pumps_after_key() const { return pumps_ - pumps_at_key_; }
  long pumps() const { return pumps_; }

 private:
  long paint_at_, pumps_ = 0, pumps_at_key_ = 0;
  int key_at_, waits_ = 0;
};

// Runs the loop with the screen painted at pumps `from` to `from` + 2 in
// turn: painted between the loop's read of a word and its write, that word
// gets back what it held, while a paint at any other moment stays on every
// word. Returns the one word that got its old value back (-1 for none, -2
// for more); the pumps of the last run and those after its key.
struct Rewritten {
  int word;
  long pumps, after_key;
};
Rewritten rewritten_word(long from, int key_at) {
  int found = -1;
  long pumps = 0, after_key = 0;
  for (long at = from; at < from + 3; ++at) {
    zq::clear_screen();
    auto painter = std::make_unique<ScreenPainter>(at, key_at);
    const ScreenPainter& watched = *painter;
    dostest::machine().attach_display(std::move(painter));
    snow_test_loop();
    pumps = watched.pumps();
    after_key = watched.pumps_after_key();
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key().ch, 'x');
    const auto& memory = dostest::machine().screen().memory();
    for (int offset = 0; offset < 4000; offset += 2)
      if (memory[static_cast<std::size_t>(offset)] != 'Z' || memory[static_cast<std::size_t>(offset) + 1] != 0x1E)
        found = found == -1 ? offset : -2;
  }
  return {found, pumps, after_key};
}

TEST_F(DisplayScreens, TheSnowLoopReadsAndRewritesEachWordInTurnUntilAKeyWaits) {
  const Rewritten early = rewritten_word(1000, 1);
  const Rewritten later = rewritten_word(2000, 1);
  EXPECT_GE(early.word, 0);
  EXPECT_GT(later.word, early.word);  // in turn, from offset 0 up
  // With the key only at the fifth idle wait the loop has gone round the
  // 2000 words more than once, and still reads and rewrites them.
  const Rewritten round_again = rewritten_word(30000, 5);
  EXPECT_GE(round_again.word, 0);
  EXPECT_GT(round_again.pumps, 3 * 2000 * 2);
  // The key ends it within a word: its read, its write and a key check or two.
  for (const Rewritten& run : {early, later, round_again}) EXPECT_LE(run.after_key, 6);
}

TEST_F(DisplayScreens, TheSplitLineMovesBetweenRows7And22AndStoresRowPlusOne) {
  const struct {
    std::uint8_t stored;
    std::string keys;
    std::uint8_t after;
    bool modified;
  } cases[] = {
      {15, repeat("Up", 20) + "Enter", 8, true},
      {15, repeat("Down", 20) + "Enter", 23, true},
      {15, "Ctrl-E Ctrl-E Ctrl-X Enter", 14, true},
      {15, "Enter", 15, false},  // no move, no change
      {15, "Up Up Esc", 15, false},
      {15, "Down Ctrl-C", 15, false},
      {8, "Up Enter", 8, false},
      {0, "Enter", 8, true},  // a value outside 8 to 23 starts at the nearer bound
  };
  for (const auto& c : cases) {
    SetUp();
    split() = c.stored;
    auto& feeder = feed({c.keys});
    bool modified = false;
    resize_windows(modified);
    EXPECT_EQ(split(), c.after) << c.keys;
    EXPECT_EQ(modified, c.modified) << c.keys;
    // The screen is cleared on leaving.
    EXPECT_EQ(now().row_text(12), std::string(80, ' '));
    const Shot& shot = feeder.shots[0];
    const int row = std::clamp(c.stored - 1, 7, 22);
    EXPECT_EQ(shot.text(1, row, 1), "<");
    EXPECT_EQ(shot.text(80, row, 1), ">");
    EXPECT_EQ(shot.text(36, row, 9), " Message ");
    EXPECT_EQ(shot.text(1, 1, 1), "+");
    EXPECT_EQ(shot.text(80, 24, 1), "+");
    EXPECT_NE(shot.text(38, 1, 6).find("Edit"), std::string::npos);
  }
}

TEST_F(DisplayScreens, TheSplitLineLeavesTheFramesSideBehind) {
  split() = 12;
  auto& feeder = feed({"Up", "Esc"});
  bool modified = false;
  resize_windows(modified);
  const Shot& moved = feeder.shots[1];
  EXPECT_EQ(moved.text(1, 11, 1), "|");
  EXPECT_EQ(moved.text(2, 11, 78), std::string(78, ' '));
  EXPECT_EQ(moved.text(80, 11, 1), "|");
  EXPECT_EQ(moved.text(1, 10, 1), "<");
}

// --- The colours --------------------------------------------------------------

class ColourScreens : public MenuTest {
 protected:
  ColourSet working(DisplayKind kind) { return load_colours(settings_colour_blocks(), kind); }
  std::vector<std::uint8_t> all_blocks() {
    std::vector<std::uint8_t> bytes;
    for (int code : {3, 4, 11, 12, 13, 14}) bytes.insert(bytes.end(), iface(code).begin(), iface(code).end());
    return bytes;
  }
};

TEST_F(ColourScreens, AToursEnterWritesOnlyTheDisplayKindsTwoTables) {
  const struct {
    std::uint8_t mode_byte;
    int text_mode;
    DisplayKind kind;
  } cases[] = {
      {3, 3, DisplayKind::colour},
      {0xFF, 7, DisplayKind::monochrome},  // the mode in force
      {2, 3, DisplayKind::black_and_white},
  };
  for (const auto& c : cases) {
    start(c.text_mode);
    settings.text_mode = c.text_mode;
    iface(6)[0] = c.mode_byte;
    const std::vector<std::uint8_t> before = all_blocks();
    // Turquoise, its tour back to the status line and on, Enter.
    auto& feeder = feed({"T", "PgDn PgUp PgUp Enter", "Esc"});
    bool modified = false;
    colour_menu(modified);
    EXPECT_TRUE(modified);
    EXPECT_EQ(working(c.kind), editing_order(kind_colours(builtin_colour_set(1), c.kind)))
        << static_cast<int>(c.mode_byte);
    const std::vector<std::uint8_t> after = all_blocks();
    // The tour starts on area A, titled "Main Menu", framed at column 34, row 6.
    const Shot& tour = feeder.shots[1];
    EXPECT_NE(tour.text(34, 6, 45).find("Main Menu"), std::string::npos);
    EXPECT_EQ(tour.text(34, 6, 1), "+");
    EXPECT_EQ(tour.text(78, 22, 1), "+");
    EXPECT_NE(tour.row_text(25).find("-install this color set"), std::string::npos);
    // What changed lies wholly within the kind's two tables.
    const std::size_t offsets[] = {0, 35, 105, 140, 175, 245, 315};  // 3, 4, 11, 12, 13, 14
    auto table = [&](std::size_t i) {
      return static_cast<int>(std::upper_bound(std::begin(offsets), std::end(offsets), i) - std::begin(offsets));
    };
    const int kind_menus = c.kind == DisplayKind::colour ? 1 : c.kind == DisplayKind::monochrome ? 3 : 4;
    const int kind_windows = c.kind == DisplayKind::colour ? 2 : c.kind == DisplayKind::monochrome ? 5 : 6;
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) {
        EXPECT_TRUE(table(i) == kind_menus || table(i) == kind_windows) << i;
      }
  }
}

TEST_F(ColourScreens, EscInATourChangesNothing) {
  const std::vector<std::uint8_t> before = all_blocks();
  feed({"D", "Right Right Esc", "Esc"});
  bool modified = false;
  colour_menu(modified);
  EXPECT_FALSE(modified);
  EXPECT_EQ(all_blocks(), before);
}

TEST_F(ColourScreens, CustomisingPopUpsChangesTheirMirrorsAndThePreviewFollowsThePicker) {
  iface(6)[0] = 3;
  const ColourSet before = working(DisplayKind::colour);
  // C: Pop-up menus, its element 2 (Normal text): one background right, Enter.
  auto& feeder = feed({"Enter", "C", "Down Enter", "Right", "Enter", "Esc Esc Esc"});
  bool modified = false;
  colour_menu(modified);
  EXPECT_TRUE(modified);
  const ColourSet after = working(DisplayKind::colour);
  const std::size_t normal_text = static_cast<std::size_t>(element_index(3, 2));
  const std::uint8_t old_colour = before[normal_text];
  const std::uint8_t new_colour = static_cast<std::uint8_t>((((old_colour >> 4) + 1) & 7) << 4 | (old_colour & 0x0F));
  EXPECT_EQ(after[normal_text], new_colour);
  EXPECT_EQ(after[12 * 7 + 1], new_colour);  // groups 13 and 14 copy group 3
  EXPECT_EQ(after[13 * 7 + 1], new_colour);
  // The picker beside the preview: the moved marker, and the preview cells
  // of the element in the new colour before Enter.
  ASSERT_GE(feeder.shots.size(), 5u);
  const Shot& picking = feeder.shots[4];
  EXPECT_NE(picking.text(3, 3, 26).find("Normal text"), std::string::npos);
  const PreviewImage& image = preview_image(preview_of_area(3));
  const char code = static_cast<char>('1' + normal_text);
  int seen = 0;
  for (int row = 0; row < preview_rows; ++row)
    for (int column = 0; column < preview_columns; ++column)
      if (image.codes[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == code) {
        EXPECT_EQ(picking.attr(35 + column, 7 + row), new_colour);
        ++seen;
      }
  EXPECT_GT(seen, 0);
  // The picker's cells: foreground by row, background by column.
  EXPECT_EQ(picking.attr(5, 4), 0x00);
  EXPECT_EQ(picking.attr(5 + 3 * 7, 4 + 15), 0x7F);
}

TEST_F(ColourScreens, EscInThePickerLeavesTheColourAndThePreviewAsBefore) {
  iface(6)[0] = 3;
  const std::vector<std::uint8_t> before = all_blocks();
  auto& feeder = feed({"Enter", "D", "Enter", "Up Up Right PgDn", "Esc", "Esc Esc Esc"});
  bool modified = false;
  colour_menu(modified);
  EXPECT_FALSE(modified);
  EXPECT_EQ(all_blocks(), before);
  ASSERT_GE(feeder.shots.size(), 6u);
  const Shot& before_pick = feeder.shots[2];
  const Shot& after_pick = feeder.shots[5];
  for (int row = 6; row <= 22; ++row)
    for (int column = 34; column <= 78; ++column)
      EXPECT_EQ(after_pick.attr(column, row), before_pick.attr(column, row));
}

TEST_F(ColourScreens, WrappingMovesOfThePicker) {
  iface(6)[0] = 3;
  const std::size_t normal_text = static_cast<std::size_t>(element_index(1, 1));
  const struct {
    std::uint8_t start;
    std::string keys;
    std::uint8_t stored;
  } cases[] = {
      {0x70, "Up Enter", 0x7F},
      {0x7F, "Down Enter", 0x70},
      {0x05, "Left Enter", 0x75},
      {0x75, "Right Enter", 0x05},
      {0x12, "PgUp Enter", 0x1A},
      {0x1A, "PgDn Enter", 0x12},
      {0x12, "Ctrl-R Enter", 0x1A},
      {0x12, "Ctrl-E Ctrl-X Ctrl-S Ctrl-D Enter", 0x12},
      // Bit 7 stays unless another background is picked.
      {0x92, "Enter", 0x92},
      {0x81, "Down Enter", 0x82},
      {0x92, "Right Left Enter", 0x92},
      {0x92, "Right Enter", 0x22},
  };
  for (const auto& c : cases) {
    SetUp();
    iface(6)[0] = 3;
    ColourSet set = working(DisplayKind::colour);
    set[normal_text] = c.start;
    store_colours(settings_colour_blocks(), DisplayKind::colour, set);
    feed({"Enter", "A", "Enter", c.keys, "Esc Esc Esc"});
    bool modified = false;
    colour_menu(modified);
    EXPECT_EQ(working(DisplayKind::colour)[normal_text], c.stored) << c.keys;
    EXPECT_EQ(modified, c.stored != c.start);
  }
}

}  // namespace
