// The panel toolkit's routines as the panels call them: the exact pixels of
// boxes and slanted bars, the colour they leave, and the hot-zone test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <utility>

#include "graphics.h"
#include "api/the_machine.h"
#include "screen/font.h"
#include "toolkit.h"

using kitpc::GraphicsScreen;

namespace {
GraphicsScreen& screen() {
  static const bool configured = setenv(kitpc::options_variable, "display=8:headless", 1) == 0;
  EXPECT_TRUE(configured);
  return kitpc::the_machine().graphics();
}

// Clears the picture to a colour no box here uses, so black edges show.
void clear_to(int colour) {
  setfillstyle(SOLID_FILL, colour);
  bar(0, 0, 639, 479);
}

// Every pixel not of the background colour.
std::map<std::pair<int, int>, int> drawn(int background) {
  std::map<std::pair<int, int>, int> out;
  for (int y = 0; y < GraphicsScreen::height; ++y)
    for (int x = 0; x < GraphicsScreen::width; ++x)
      if (screen().pixel(x, y) != background) out[{x, y}] = screen().pixel(x, y);
  return out;
}
}  // namespace

TEST(Button, NarrowBoxFillsOnlyTheTwoColumnsInsideItsFrame) {
  clear_to(9);
  button(107, 90, 110, 380, 10, 0, 2);
  const auto got = drawn(9);
  EXPECT_EQ(got.size(), 4u * 291u);  // nothing outside the box
  for (int y = 90; y <= 380; ++y) {
    const bool top = y == 90, bottom = y == 380;
    EXPECT_EQ(got.at({107, y}), bottom ? 0 : 10) << y;            // left edge, its foot in the bottom edge
    EXPECT_EQ(got.at({110, y}), 0) << y;                          // right edge
    EXPECT_EQ(got.at({108, y}), top ? 10 : bottom ? 0 : 2) << y;  // fill, only in x 108 and 109
    EXPECT_EQ(got.at({109, y}), top ? 10 : bottom ? 0 : 2) << y;
  }
}

TEST(Button, FlatYellowFrameAroundGreyLeavesYellowForTheNextText) {
  clear_to(9);
  button(200, 100, 260, 130, 14, 14, 7);
  for (int x = 200; x <= 260; ++x) {
    EXPECT_EQ(screen().pixel(x, 100), 14);
    EXPECT_EQ(screen().pixel(x, 130), 14);
  }
  for (int y = 100; y <= 130; ++y) {
    EXPECT_EQ(screen().pixel(200, y), 14);
    EXPECT_EQ(screen().pixel(260, y), 14);
  }
  EXPECT_EQ(screen().pixel(201, 101), 7);
  EXPECT_EQ(screen().pixel(259, 129), 7);

  // Text straight after the box, with no colour of its own.
  outtextxy(210, 110, "OK");
  const kitpc::Font& f = kitpc::vga_font_8x8();
  int yellow = 0;
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 8; ++b)
      if (f.glyph('O')[r] & (0x80 >> b)) {
        EXPECT_EQ(screen().pixel(210 + b, 110 + r), 14);
        ++yellow;
      }
  EXPECT_GT(yellow, 0);

  // A raised box leaves black for the next line, a sunken one white.
  button(300, 300, 350, 320, 15, 0, 7);
  line(300, 360, 350, 360);
  EXPECT_EQ(screen().pixel(320, 360), 0);
  button(300, 330, 350, 350, 0, 15, 7);
  line(300, 370, 350, 370);
  EXPECT_EQ(screen().pixel(320, 370), 15);
}

TEST(Sbar, DrawsExactlyItsFourLines) {
  clear_to(9);
  sbar(80, 369, 89, 389, 15, 0);
  // The lines' pixels, each the nearest to its true line (no line here
  // passes halfway between two pixels), the later colour where two meet.
  std::map<std::pair<int, int>, int> expected;
  auto slanted = [&](int x_top, int colour) {
    for (int x = x_top - 60; x <= x_top; ++x) {
      const double exact = 369 + (x_top - x) / 3.0;
      expected[{x, static_cast<int>(exact + 0.5)}] = colour;
    }
  };
  slanted(80, 15);
  for (int x = 80; x <= 89; ++x) expected[{x, 369}] = 15;
  slanted(89, 0);
  for (int x = 20; x <= 29; ++x) expected[{x, 389}] = 0;
  EXPECT_EQ(drawn(9), expected);
  EXPECT_EQ(expected.at({80, 369}), 15);
  EXPECT_EQ(expected.at({20, 389}), 0);
  EXPECT_EQ(expected.at({89, 369}), 0);
}

TEST(HotZone, BordersDoNotCount) {
  struct Case {
    int x, y;
    bool inside;
  };
  // The OPEN key's zone (510, 270, 600, 290).
  const Case cases[] = {{511, 271, true},  {599, 289, true},  {555, 280, true},  {510, 280, false}, {600, 280, false},
                        {555, 270, false}, {555, 290, false}, {509, 280, false}, {555, 291, false}, {510, 270, false}};
  for (const Case& c : cases) EXPECT_EQ(in_zone(c.x, c.y, 510, 270, 600, 290) != 0, c.inside) << c.x << "," << c.y;
}
