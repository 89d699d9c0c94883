// The installer's window layer on the virtual PC's video memory: windows
// that lie on each other give back exactly what they covered whichever
// closes first, frames and titles, writes cut at the edge, the error code,
// the save area, the cursor and the display query.
#include <gtest/gtest.h>

#include <string>

#include "dos/machine.h"
#include "window/window.h"

namespace {

// Drives the window functions and judges them by the character and attribute bytes in colour text
// memory at segment 0xB800. The fixture paints a pattern over the whole screen before win_init, so
// once the windows are closed or the layer is shut down, a full comparison shows whether every
// covered cell came back. Errors stay set until win_take_error, so a test must take an expected
// one before it checks for win_ok.
constexpr std::uint16_t video = 0xB800;

// Places count from 1, with 80 cells to a row and two bytes to a cell, character first. Column 11
// of row 6 is at (5 * 80 + 10) * 2 = 820, and its attribute at 821.
int ch(int x, int y) { return peekb(video, static_cast<std::uint16_t>(((y - 1) * 80 + (x - 1)) * 2)); }
int attr(int x, int y) { return peekb(video, static_cast<std::uint16_t>(((y - 1) * 80 + (x - 1)) * 2 + 1)); }
std::string text(int x, int y, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(ch(x + i, y));
  return s;
}

// Fills the screen with a pattern that tells every cell apart.
void fill_screen() {
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      const auto at = static_cast<std::uint16_t>(((y - 1) * 80 + (x - 1)) * 2);
      // The letter changes from column to column and the attribute is the row number: column 10 of
      // row 5 holds 'A' + 15, a P, with attribute 5.
      pokeb(video, at, static_cast<std::uint8_t>('A' + (x + y) % 26));
      pokeb(video, at + 1, static_cast<std::uint8_t>(y));
    }
}

bool screen_is_pattern() {
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      if (ch(x, y) != 'A' + (x + y) % 26 || attr(x, y) != y) return false;
  return true;
}

// The pattern must be on the screen before a window covers it, and the error is taken so that each
// test starts from win_ok. One test shuts the layer down itself, so win_shutdown must bear a
// second call.
class WindowLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    dostest::machine();
    fill_screen();
    ASSERT_EQ(win_init(), win_ok);
    win_take_error();
  }
  void TearDown() override { win_shutdown(); }
};

TEST_F(WindowLayer, WindowsGiveBackWhatTheyCoveredWhicheverClosesFirst) {
  Window* lower = win_open(10, 5, 40, 12, frame_single, 0x70);
  Window* upper = win_open(30, 8, 60, 15, frame_double, 0x1F);
  ASSERT_TRUE(lower && upper);
  win_write(lower, 1, 1, "lower", 0x70);
  EXPECT_EQ(text(11, 6, 5), "lower");
  EXPECT_EQ(ch(30, 8), 0xC9);               // the upper window lies on the lower one
  // Row and column count inside the frame: row 4, column 18 of a window at (10, 5) is screen
  // column 28, row 9. The upper window starts at column 30, so only "HI" may show.
  win_write(lower, 4, 18, "HIDDEN", 0x70);  // columns 30-33 of row 9 lie under the upper window
  EXPECT_EQ(text(28, 9, 3), std::string("HI") + '\xBA');

  win_close(lower);  // the one below goes first
  EXPECT_EQ(ch(30, 8), 0xC9);
  EXPECT_EQ(ch(10, 5), 'A' + 15 % 26);
  EXPECT_EQ(attr(10, 5), 5);
  EXPECT_EQ(ch(29, 9), 'A' + 38 % 26);
  // What the upper window gives back must by now be the pattern, not the cells of the lower window
  // it was opened over.
  win_close(upper);
  EXPECT_TRUE(screen_is_pattern());
  EXPECT_EQ(win_error(), win_ok);
}

TEST_F(WindowLayer, FramesTitlesAndTheInside) {
  const struct {
    int frame;
    int corners[4], horizontal, vertical;
  } frames[] = {
      {frame_blank, {' ', ' ', ' ', ' '}, ' ', ' '},
      {frame_single, {0xDA, 0xBF, 0xC0, 0xD9}, 0xC4, 0xB3},
      {frame_double, {0xC9, 0xBB, 0xC8, 0xBC}, 0xCD, 0xBA},
  };
  for (const auto& f : frames) {
    Window* w = win_open(5, 3, 24, 7, f.frame, 0x17);
    ASSERT_TRUE(w);
    // Columns 5 to 24 are 20 cells and the frame takes one on each side, even when it is blank.
    EXPECT_EQ(win_width(w), 18);
    EXPECT_EQ(win_height(w), 3);
    EXPECT_EQ(ch(5, 3), f.corners[0]);
    EXPECT_EQ(ch(24, 3), f.corners[1]);
    EXPECT_EQ(ch(5, 7), f.corners[2]);
    EXPECT_EQ(ch(24, 7), f.corners[3]);
    EXPECT_EQ(ch(6, 7), f.horizontal);
    EXPECT_EQ(ch(24, 5), f.vertical);
    EXPECT_EQ(text(6, 4, 18), std::string(18, ' '));
    EXPECT_EQ(attr(6, 4), 0x17);
    EXPECT_EQ(attr(5, 3), 0x17);
    // (20 - 7) / 2 leaves 6 cells before the title, so it starts at column 11.
    win_title(w, " Title ");  // 7 characters centred in 20
    EXPECT_EQ(text(11, 3, 7), " Title ");
    EXPECT_EQ(ch(10, 3), f.horizontal);
    win_close(w);
  }
  Window* plain = win_open(1, 25, 80, 25, frame_none, 0x70);
  EXPECT_EQ(win_width(plain), 80);
  win_write(plain, 1, 1, "first cell", 0x74);
  EXPECT_EQ(text(1, 25, 10), "first cell");
  EXPECT_EQ(attr(1, 25), 0x74);
  win_close(plain);
  EXPECT_TRUE(screen_is_pattern());
}

TEST_F(WindowLayer, WritesAreCutAtTheEdgeAndBadCallsSetTheError) {
  Window* w = win_open(1, 1, 10, 3, frame_single, 0x70);
  // Eight columns lie inside, so from column 5 four characters fit. Cutting the rest is no error.
  win_write(w, 1, 5, "abcdefgh", 0x70);
  EXPECT_EQ(text(6, 2, 4), "abcd");
  EXPECT_EQ(ch(10, 2), 0xB3);  // the frame stays
  EXPECT_EQ(win_error(), win_ok);

  win_write(w, 2, 1, "x", 0x70);  // below the inside
  EXPECT_EQ(win_take_error(), win_bad_place);
  EXPECT_EQ(win_error(), win_ok);
  EXPECT_EQ(win_open(70, 1, 81, 3, frame_single, 0x70), nullptr);
  EXPECT_EQ(win_take_error(), win_bad_place);
  win_close(w);
  win_write(w, 1, 1, "x", 0x70);  // closed
  EXPECT_EQ(win_take_error(), win_bad_window);
  win_close(w);  // a second close is let be
  EXPECT_EQ(win_error(), win_ok);
  EXPECT_TRUE(screen_is_pattern());
}

TEST_F(WindowLayer, TheSaveAreaLimitsWhatWindowsMayCover) {
  win_shutdown();
  ASSERT_EQ(win_init(win_small_save_area), win_ok);
  Window* box = win_open(10, 13, 70, 15, frame_single, 0x4F);  // 61 x 3 cells
  ASSERT_TRUE(box);
  // This needs 80 * 25 = 2000 cells saved while the box still holds its 183.
  EXPECT_EQ(win_open(1, 1, 80, 25, frame_none, 7), nullptr);
  EXPECT_EQ(win_take_error(), win_no_save_area);
  win_close(box);
  EXPECT_NE(win_open(1, 1, 40, 12, frame_none, 7), nullptr);  // room again
  // The last window is left open on purpose: shutting down must restore the screen too.
  win_shutdown();
  EXPECT_TRUE(screen_is_pattern());
  EXPECT_EQ(win_open(1, 1, 5, 5, frame_single, 7), nullptr);
  EXPECT_EQ(win_take_error(), win_not_ready);
}

TEST_F(WindowLayer, CursorAndSelectedWindow) {
  Window* w = win_open(20, 10, 40, 12, frame_single, 0x70);
  win_cursor_at(w, 1, 3);
  REGS r{};
  // BIOS function 3 returns the cursor's place in DH and DL and its shape in CH and CL; bit 5 of
  // CH hides it.
  r.h.ah = 0x03;
  int86(0x10, &r, &r);
  EXPECT_EQ(r.h.dh, 10);  // row 11, column 23, counted from 0
  EXPECT_EQ(r.h.dl, 22);
  win_select(w);
  // win_puts writes at the selected window's cursor and moves it on, so the second call continues
  // at column 25.
  win_puts("ab", 0x70);
  win_puts("cd", 0x71);
  EXPECT_EQ(text(23, 11, 4), "abcd");
  EXPECT_EQ(attr(25, 11), 0x71);
  win_cursor(false);
  r = {};
  r.h.ah = 0x03;
  int86(0x10, &r, &r);
  EXPECT_TRUE(r.h.ch & 0x20);
  win_cursor(true);
  r = {};
  r.h.ah = 0x03;
  int86(0x10, &r, &r);
  EXPECT_FALSE(r.h.ch & 0x20);
  win_clear(w);
  EXPECT_EQ(text(21, 11, 4), "    ");
  Window* other = win_open(22, 11, 30, 11, frame_none, 0x07);
  win_show(w);  // brought back above the other
  EXPECT_EQ(attr(23, 11), 0x70);
  win_close(other);
  win_close(w);
  EXPECT_TRUE(screen_is_pattern());
}

TEST(WindowDisplay, TheQueryTellsColourBlackAndWhiteByTheMode) {
  dostest::machine();
  // Mode 3 comes back at the end to show that the query follows the current mode and keeps no
  // earlier answer.
  const struct {
    int mode;
    DisplayInfo expected;
  } cases[] = {{3, {1, 1, 0}}, {2, {1, 2, 32}}, {0, {1, 2, 16}}, {3, {1, 1, 0}}};
  for (const auto& c : cases) {
    REGS r{};
    // AH stays 0, the BIOS function that sets the mode given in AL.
    r.h.al = static_cast<std::uint8_t>(c.mode);
    int86(0x10, &r, &r);
    const DisplayInfo info = win_query_display();
    EXPECT_EQ(info.colour, c.expected.colour) << c.mode;
    EXPECT_EQ(info.display_class, c.expected.display_class) << c.mode;
    EXPECT_EQ(info.subtype, c.expected.subtype) << c.mode;
  }
}

}  // namespace
