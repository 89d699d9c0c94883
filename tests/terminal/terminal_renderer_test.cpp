/*
 * Checks a terminal renderer by replaying its output instead of comparing escape strings. Each
 * test changes a TextScreen, asks the renderer for a frame, plays those bytes into a small
 * emulated terminal and compares the resulting cells with the screen. After the first frame the
 * renderer sends only differences, so the frames of one renderer must be played in order into the
 * same Terminal; a fresh Terminal needs invalidate() first.
 */
#include "display/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "screen/cp437.h"

namespace {

using kitpc::TerminalRenderer;
using kitpc::TextScreen;

// Enough of an ANSI terminal of 80x26 to replay what the renderer sends:
// cursor moves, clearing, colours, cursor visibility and shape, UTF-8 text.
struct Terminal {
  struct Cell {
    char32_t glyph = U' ';
    // 39 and 49 are the terminal's default colours. No PC attribute maps to them, so expect_shows
    // fails on a cell that was never painted.
    int fg = 39, bg = 49;
    bool blink = false;
  };
  // 25 rows of PC screen plus one for the line below it.
  std::array<Cell, 80 * 26> cells{};
  int x = 0, y = 0;
  int fg = 39, bg = 49;
  bool blink = false, cursor_visible = true;
  int cursor_shape = 0;

  // A failing ASSERT leaves only this function, not the test that called it. Nothing wraps here:
  // after a glyph in column 79, x is 80 and the next glyph fails unless a cursor move comes first.
  void play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
        // Skips to the final byte, 0x40 to 0x7E. Digits, ';', '?' and space lie below that range
        // and stay in the parameters.
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
        ASSERT_LT(j, bytes.size());
        csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
        continue;
      }
      std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // The shift leaves the payload bits of the lead byte. For E2 96 A0 the length is 3 and the
      // mask 0x0F, giving 2, then 0x96, then 0x25A0.
      char32_t u = length == 1 ? b : b & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) u = (u << 6) | (bytes[i + k] & 0x3F);
      i += length;
      ASSERT_GE(u, 0x20u) << "control character in the output";
      ASSERT_LT(x, 80) << "writing past the last column";
      ASSERT_LT(y, 26) << "writing past the last row";
      cells[y * 80 + x] = {u, fg, bg, blink};
      ++x;
    }
  }

  void csi(const std::string& params, char final) {
    std::vector<int> p;
    int value = 0;
    // The added ';' closes the last number, so p is never empty and a bare "m" reads as 0, a
    // reset. Other characters are skipped: "?25" gives 25 and "3 " gives 3.
    for (char c : params + ";") {
      if (c == ';') {
        p.push_back(value);
        value = 0;
      } else if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
      }
    }
    if (final == 'H') {
      // The sequence counts from 1, row first: "8;6" puts the cursor at y 7, x 5.
      y = p[0] - 1;
      x = p.size() > 1 ? p[1] - 1 : 0;
    } else if (final == 'J') {
      cells.fill(Cell{});
    } else if (final == 'K') {
      // Erased cells take the current colours, unlike J above, which restores the defaults.
      std::fill(cells.begin() + y * 80 + x, cells.begin() + y * 80 + 80, Cell{U' ', fg, bg});
    } else if (final == 'm') {
      // Bold (1) counts as a failure, so bright colours have to arrive as 90 to 97.
      for (int n : p) {
        if (n == 0) fg = 39, bg = 49, blink = false;
        else if (n == 5) blink = true;
        else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) fg = n;
        else if (n >= 40 && n <= 47) bg = n;
        else ADD_FAILURE() << "unexpected SGR " << n;
      }
    } else if (params == "?25" && (final == 'h' || final == 'l')) {
      cursor_visible = final == 'h';
    } else if (final == 'q') {
      cursor_shape = p[0];
    } else {
      ADD_FAILURE() << "unexpected sequence " << params << final;
    }
  }
};

// The colours a PC attribute must show as.
void expect_shows(const Terminal& t, const TextScreen& screen) {
  // PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round. Attribute 0x1E gives
  // foreground 90 + ansi[6] = 93 and background 40 + ansi[1] = 44.
  static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int cy = 0; cy < 25; ++cy)
    for (int cx = 0; cx < 80; ++cx) {
      const Terminal::Cell& c = t.cells[cy * 80 + cx];
      const int a = screen.attribute(cx, cy);
      const int fg = a & 15;
      ASSERT_EQ(c.glyph, kitpc::cp437_to_unicode(screen.character(cx, cy))) << cx << "," << cy;
      ASSERT_EQ(c.fg, fg < 8 ? 30 + ansi[fg] : 90 + ansi[fg - 8]) << cx << "," << cy;
      ASSERT_EQ(c.bg, 40 + ansi[(a >> 4) & 7]) << cx << "," << cy;
      ASSERT_EQ(c.blink, (a & 0x80) != 0) << cx << "," << cy;
    }
}

TEST(TerminalRenderer, FirstFrameDrawsTheWholeScreenInItsColours) {
  TextScreen screen;
  screen.put(0, 0, 0xC9, 0x1E);    // box corner, yellow on blue
  screen.put(79, 0, 0xBB, 0x4F);   // white on red in the last column
  screen.put(10, 5, 'A', 0x9C);    // light red on blue, blinking
  screen.put(79, 24, 0x01, 0x70);  // the last cell
  screen.put(40, 12, 0x00, 0x07);  // NUL shows as a blank
  screen.set_cursor(5, 7);
  TerminalRenderer renderer;
  Terminal t;
  t.play(renderer.frame(screen));
  expect_shows(t, screen);
  EXPECT_EQ(t.x, 5);
  EXPECT_EQ(t.y, 7);
  EXPECT_TRUE(t.cursor_visible);
  EXPECT_EQ(t.cursor_shape, 3) << "the BIOS cursor of lines 6-7 is an underline";
}

TEST(TerminalRenderer, LaterFramesSendOnlyWhatChanged) {
  TextScreen screen;
  TerminalRenderer renderer;
  Terminal t;
  // Brings the renderer and the terminal to the same starting picture.
  t.play(renderer.frame(screen));
  EXPECT_EQ(renderer.frame(screen), "") << "nothing changed, nothing sent";

  screen.put(3, 2, 'x', 0x0A);
  screen.put(4, 2, 'y', 0x0A);
  screen.put(5, 3, 'z', 0x0A);  // where the terminal's cursor would go next, one row down
  screen.put(60, 20, 0xDB, 0x0E);
  const std::string bytes = renderer.frame(screen);
  t.play(bytes);
  expect_shows(t, screen);
  EXPECT_LT(bytes.size(), 80u) << "four cells, not a screen";

  // Cursor moves and shapes change with no cell changed.
  screen.set_cursor_shape(0, 7);
  screen.set_cursor(20, 3);
  t.play(renderer.frame(screen));
  EXPECT_EQ(t.cursor_shape, 1);
  EXPECT_EQ(t.x, 20);
  EXPECT_EQ(t.y, 3);
  // Bit 0x20 in the start line turns the PC cursor off.
  screen.set_cursor_shape(0x20, 7);
  t.play(renderer.frame(screen));
  EXPECT_FALSE(t.cursor_visible);
}

TEST(TerminalRenderer, InvalidateRedrawsOnACleanTerminal) {
  TextScreen screen;
  screen.put(1, 1, 'Z', 0x2F);
  TerminalRenderer renderer;
  Terminal before;
  before.play(renderer.frame(screen));
  // Without this the second frame would be empty, as the screen has not changed, and the fresh
  // terminal would stay blank.
  renderer.invalidate();
  Terminal fresh;  // e.g. after a resize or another program
  fresh.play(renderer.frame(screen));
  expect_shows(fresh, screen);
}

TEST(TerminalRenderer, ScrollingScreenStaysRight) {
  TextScreen screen;
  TerminalRenderer renderer;
  Terminal t;
  for (int i = 0; i < 40; ++i) {
    // The background stays within 0 to 7, so blink is never set: i = 10 gives 0x2A.
    screen.text_attribute = static_cast<std::uint8_t>(i % 16 | (i % 8) << 4);
    screen.console_write("line " + std::to_string(i) + " \xB0\xB1\xB2\r\n");
    // Up to seven lines pile up between frames, so one frame may have to cover several scrolled
    // rows.
    if (i % 7 == 0) t.play(renderer.frame(screen));
  }
  t.play(renderer.frame(screen));
  expect_shows(t, screen);
}

TEST(TerminalRenderer, FortyColumnsDrawFortyWideAndMonochromeInItsLooks) {
  TextScreen screen;
  screen.put(60, 0, 'W', 0x07);
  TerminalRenderer renderer;
  Terminal t;
  t.play(renderer.frame(screen));
  // The same renderer and terminal carry on through the mode changes, so leftovers of the wider
  // picture would show.
  ASSERT_TRUE(screen.set_mode(1));
  screen.put(39, 0, 'e', 0x1E);
  screen.put(0, 1, 'n', 0x1E);
  t.play(renderer.frame(screen));
  EXPECT_EQ(t.cells[39].glyph, U'e');
  EXPECT_EQ(t.cells[80].glyph, U'n');  // the next row of the terminal
  EXPECT_EQ(t.cells[60].glyph, U' ');  // the 80-column picture is gone

  ASSERT_TRUE(screen.set_mode(7));
  screen.put(0, 0, 'r', 0x70);  // reverse video
  // In colour this attribute would be 93 on 44; here it must come out as 97 on 40.
  screen.put(1, 0, 'b', 0x1E);  // bright, whatever the colour bits say
  t.play(renderer.frame(screen));
  EXPECT_EQ(t.cells[0].fg, 30);
  EXPECT_EQ(t.cells[0].bg, 47);
  EXPECT_EQ(t.cells[1].fg, 97);
  EXPECT_EQ(t.cells[1].bg, 40);
}

std::u32string row_text(const Terminal& t, int y) {
  std::u32string text;
  for (int x = 0; x < 80; ++x) text += t.cells[y * 80 + x].glyph;
  // On a blank row the search returns npos, and adding 1 wraps it to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(U' ') + 1);
}

TEST(TerminalRenderer, TheLineBelowTheScreenSendsOnlyWhatChangedAndErasesWhatItLost) {
  TextScreen screen;
  screen.put(0, 24, 'z', 0x07);
  screen.set_cursor(3, 4);
  TerminalRenderer renderer;
  Terminal t;
  kitpc::TextLine line;
  line.add("A: 1/2 one ", 0x07);
  // The text before it fills columns 0 to 10, which puts the square in column 11, the index used
  // below.
  line.add("\xFE", 0x0C);  // a square, light red on black
  line.add("  B: empty", 0x07);
  t.play(renderer.frame(screen, line));
  expect_shows(t, screen);
  EXPECT_EQ(row_text(t, 25), U"A: 1/2 one \u25A0  B: empty");
  EXPECT_EQ(t.cells[25 * 80 + 11].fg, 91);
  EXPECT_EQ(t.cells[25 * 80 + 11].bg, 40);
  EXPECT_EQ(renderer.frame(screen, line), "") << "nothing changed, nothing sent";

  // The light goes out: one cell, and the cursor back where the screen has it.
  line.text[11] = ' ';
  std::string bytes = renderer.frame(screen, line);
  t.play(bytes);
  EXPECT_EQ(row_text(t, 25), U"A: 1/2 one    B: empty");
  // Room for a move, one cell and the move back, but not for the whole line again.
  EXPECT_LT(bytes.size(), 40u) << bytes;
  EXPECT_EQ(t.x, 3);
  EXPECT_EQ(t.y, 4);
  EXPECT_TRUE(t.cursor_visible);

  // A shorter line, then none: what was further along is erased.
  kitpc::TextLine shorter;
  shorter.add("A: 2/2 two", 0x07);
  t.play(renderer.frame(screen, shorter));
  EXPECT_EQ(row_text(t, 25), U"A: 2/2 two");
  t.play(renderer.frame(screen));
  EXPECT_EQ(row_text(t, 25), U"");
  expect_shows(t, screen);

  // At most 80 cells, in the last column without a wrap.
  kitpc::TextLine wide;
  // The bar lands in column 79; a renderer that sent the rest would trip the column check in play.
  wide.add(std::string(79, '-') + "|overflow", 0x07);
  t.play(renderer.frame(screen, wide));
  EXPECT_EQ(row_text(t, 25), std::u32string(79, U'-') + U"|");
  // Repeats the check for a full redraw, where the rows above are sent as well.
  renderer.invalidate();
  Terminal fresh;
  fresh.play(renderer.frame(screen, wide));
  EXPECT_EQ(row_text(fresh, 25), std::u32string(79, U'-') + U"|");
  expect_shows(fresh, screen);
}

}  // namespace
