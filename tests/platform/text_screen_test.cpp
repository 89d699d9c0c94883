// The text screen's modes (40 and 80 columns, colour and monochrome), how
// the monochrome adapter shows its attributes, and how the screen knows it
// changed: direct writes to video memory included, rewrites of the same
// picture never; and the start mode a run asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "screen/text_screen.h"
#include "support/kit_run.h"

using namespace kitpc;

namespace {
int count_lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }
}  // namespace

TEST(TextMode, ColumnsSegmentAndCursorOfEachMode) {
  struct Case {
    int number, columns;
    std::uint16_t segment;
    std::uint8_t cursor_start, cursor_end;
  };
  for (const Case c : {Case{0, 40, 0xB800, 6, 7}, Case{1, 40, 0xB800, 6, 7}, Case{2, 80, 0xB800, 6, 7},
                       Case{3, 80, 0xB800, 6, 7}, Case{7, 80, 0xB000, 11, 12}}) {
    SCOPED_TRACE(c.number);
    TextScreen s;
    s.set_cursor(10, 10);
    s.put(0, 0, 'x', 0x1F);
    ASSERT_TRUE(s.set_mode(c.number));
    EXPECT_EQ(s.mode().number, c.number);
    EXPECT_EQ(s.columns(), c.columns);
    EXPECT_EQ(s.mode().segment(), c.segment);
    EXPECT_EQ(s.cursor_x() + s.cursor_y(), 0);
    EXPECT_EQ(s.cursor_start(), c.cursor_start);
    EXPECT_EQ(s.cursor_end(), c.cursor_end);
    EXPECT_EQ(s.peek(0), ' ');
    EXPECT_EQ(s.peek(1), 0x07);
  }
  // Graphics and unknown modes are refused and change nothing.
  TextScreen s;
  s.put(0, 0, 'x', 0x1F);
  const std::uint64_t before = s.generation();
  for (int number : {4, 6, 0x12, -1}) EXPECT_FALSE(s.set_mode(number)) << number;
  EXPECT_EQ(s.mode().number, 3);
  EXPECT_EQ(s.character(0, 0), 'x');
  EXPECT_EQ(s.generation(), before);
}

TEST(TextMode, FortyColumnsLayRowsEightyBytesApartAndWrapThere) {
  TextScreen s;
  ASSERT_TRUE(s.set_mode(1));
  s.text_attribute = 0x1E;
  s.set_cursor(38, 0);
  s.console_write("abc");
  EXPECT_EQ(s.peek(76), 'a');
  EXPECT_EQ(s.peek(78), 'b');
  EXPECT_EQ(s.peek(80), 'c');  // row 1, column 0
  EXPECT_EQ(s.character(0, 1), 'c');
  EXPECT_EQ(s.attribute(0, 1), 0x1E);
  s.set_cursor(70, 30);
  EXPECT_EQ(s.cursor_x(), 39);
  EXPECT_EQ(s.cursor_y(), 24);
  s.put(40, 0, 'z', 0x07);  // beyond the last column: nowhere
  EXPECT_EQ(s.character(0, 1), 'c');

  const std::string text = s.dump_text(), attrs = s.dump_attributes();
  EXPECT_EQ(count_lines(text), 25);
  EXPECT_EQ(text.substr(0, 41), std::string(38, ' ') + "ab\n");
  EXPECT_EQ(attrs.size(), 25u * 81u);
  EXPECT_EQ(attrs.substr(81, 4), "1e07");

  // Scrolling moves rows of 40 cells.
  s.set_cursor(0, 24);
  s.console_write("last\n");
  EXPECT_EQ(s.character(0, 0), 'c');
  EXPECT_EQ(s.character(0, 23), 'l');
  EXPECT_EQ(s.attribute(0, 24), 0x1E);
}

TEST(TextMode, MonochromeAdapterShowsItsFewAttributes) {
  struct Case {
    std::uint8_t attribute, foreground, background;
    bool blink, underline;
  };
  TextScreen mono;
  ASSERT_TRUE(mono.set_mode(7));
  for (const Case c : {Case{0x07, 7, 0, false, false}, Case{0x0F, 15, 0, false, false}, Case{0x01, 7, 0, false, true},
                       Case{0x09, 15, 0, false, true}, Case{0x70, 0, 7, false, false}, Case{0xF0, 0, 7, true, false},
                       Case{0x00, 0, 0, false, false}, Case{0x88, 0, 0, true, false}, Case{0x87, 7, 0, true, false},
                       Case{0x1E, 15, 0, false, false}, Case{0x71, 7, 0, false, true}}) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.attribute));
    const CellLook look = mono.look(c.attribute);
    EXPECT_EQ(look.foreground, c.foreground);
    EXPECT_EQ(look.background, c.background);
    EXPECT_EQ(look.blink, c.blink);
    EXPECT_EQ(look.underline, c.underline);
  }
  // A colour adapter shows the attribute's own colours.
  const CellLook colour = TextScreen{}.look(0x9E);
  EXPECT_EQ(colour.foreground, 14);
  EXPECT_EQ(colour.background, 1);
  EXPECT_TRUE(colour.blink);
  EXPECT_FALSE(colour.underline);
}

TEST(TextScreenChanges, EveryRealChangeMovesTheGenerationAndNoRewriteDoes) {
  TextScreen s;
  std::uint64_t seen = s.generation();
  const auto moved = [&] {
    const bool m = s.generation() != seen;
    seen = s.generation();
    return m;
  };
  s.poke(160 * 3 + 10, 'Q');  // a program writing video memory itself
  EXPECT_TRUE(moved());
  EXPECT_EQ(s.character(5, 3), 'Q');
  s.poke(160 * 3 + 10, 'Q');
  EXPECT_FALSE(moved());
  const std::array<std::uint8_t, 4> cells{'o', 0x4F, 'k', 0x4F};
  s.write_memory(158, cells);  // across the end of row 0
  EXPECT_TRUE(moved());
  EXPECT_EQ(s.character(79, 0), 'o');
  EXPECT_EQ(s.attribute(0, 1), 0x4F);
  s.write_memory(158, cells);
  EXPECT_FALSE(moved());

  s.set_cursor(0, 5);
  EXPECT_TRUE(moved());  // the cursor moves the picture too
  s.set_cursor(0, 5);
  EXPECT_FALSE(moved());
  s.set_cursor_shape(0x20, 7);  // hidden
  EXPECT_TRUE(moved());
  s.set_cursor_shape(0x20, 7);
  EXPECT_FALSE(moved());
  s.clear();
  EXPECT_TRUE(moved());
  s.clear();
  EXPECT_FALSE(moved());

  // Off the end of video memory nothing is written and nothing changes.
  s.poke(TextScreen::memory_size, 'x');
  s.write_memory(TextScreen::memory_size - 1, cells);
  EXPECT_EQ(s.peek(TextScreen::memory_size), 0);
  EXPECT_EQ(s.peek(TextScreen::memory_size - 1), 'o');
  EXPECT_TRUE(moved());
  s.poke(TextScreen::memory_size + 5, 'x');
  EXPECT_FALSE(moved());
}

TEST(TextScreenChanges, MarkSeesThePictureNotTheWritesOnTheWay) {
  TextScreen s;
  s.console_write("Data switch = 127");
  s.set_cursor(0, 10);

  // A loop that blanks its line and writes it again, moving the cursor on
  // the way, shows what it showed.
  s.mark();
  for (int round = 0; round < 3; ++round) {
    s.set_cursor(0, 0);
    s.console_write(std::string(20, ' '));
    s.set_cursor(0, 0);
    s.console_write("Data switch = 127");
    s.poke(2000, 'x');
    s.poke(2000, ' ');
    s.set_cursor(0, 10);
  }
  EXPECT_TRUE(s.shows_mark());

  struct Case {
    const char* what;
    void (*change)(TextScreen&);
  };
  const Case changes[] = {
      {"a character", [](TextScreen& t) { t.put(3, 0, '!', 0x07); }},
      {"an attribute only", [](TextScreen& t) { t.poke(1, 0x70); }},
      {"the last byte of memory", [](TextScreen& t) { t.poke(TextScreen::memory_size - 1, 0x12); }},
      {"the cursor", [](TextScreen& t) { t.set_cursor(1, 10); }},
      {"a scroll", [](TextScreen& t) { t.scroll_up(0x07); }},
      {"the mode, on a blank screen",
       [](TextScreen& t) {
         t.clear();
         t.mark();
         t.set_mode(1);
       }},
  };
  for (const Case& c : changes) {
    SCOPED_TRACE(c.what);
    TextScreen t = s;
    t.mark();
    c.change(t);
    EXPECT_FALSE(t.shows_mark());
  }

  // Marking again forgets the old picture.
  s.put(3, 0, '!', 0x07);
  s.mark();
  EXPECT_TRUE(s.shows_mark());
}

TEST(TextMode, ARunStartsInTheModeItAsksFor) {
  auto run = kittest::run_kit("swmonitor", "1s key x\n", {"--mode", "1"});
  ASSERT_EQ(run.screen.size(), 25u) << run.stderr_text;
  for (const std::string& line : run.screen) EXPECT_EQ(line.size(), 40u) << line;
  for (const std::string& line : run.attrs) EXPECT_EQ(line.size(), 80u);
  // The title at column 30 of row 11 runs on into row 12.
  EXPECT_EQ(run.screen[10], std::string(29, ' ') + "Program Che");
  EXPECT_EQ(run.screen[11].substr(0, 9), "ck Switch");

  run = kittest::run_kit("swmonitor", "1s key x\n", {"--video", "mda"});
  for (const std::string& line : run.screen) EXPECT_EQ(line.size(), 80u);

  const auto refused = kittest::kit_command({"--display", "headless", "--mode", "4", "swmonitor"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "kit: --mode: 4 is not a text mode\n");
}
