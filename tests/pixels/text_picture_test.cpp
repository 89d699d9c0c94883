// The text screen as the window draws it in the modes beyond the default:
// 40 columns across the whole width, and the monochrome adapter's looks.
#include <gtest/gtest.h>

#include "display/pixels/picture.h"

namespace {

using kitpc::pc_colour;
using kitpc::TextScreen;

TEST(TextPicture, FortyColumnCellsAreTwiceAsWide) {
  TextScreen screen;
  ASSERT_TRUE(screen.set_mode(1));
  screen.put(0, 0, 0xDB, 0x0E);    // full block, yellow
  screen.put(39, 24, 0xDB, 0x0C);  // the last cell, light red
  const kitpc::Canvas c = kitpc::draw_text_screen(screen, true, false);
  EXPECT_EQ(c.width, 640);
  for (int x : {0, 15}) EXPECT_EQ(c.at(x, 8), pc_colour(14)) << x;
  EXPECT_EQ(c.at(16, 8), pc_colour(0));
  EXPECT_EQ(c.at(624, 399), pc_colour(12));
  EXPECT_EQ(c.at(623, 399), pc_colour(0));
}

TEST(TextPicture, MonochromeShowsReverseUnderlineAndNothing) {
  TextScreen screen;
  ASSERT_TRUE(screen.set_mode(7));
  screen.put(0, 0, ' ', 0x70);   // reverse video: the cell lit
  screen.put(1, 0, ' ', 0x09);   // bright underline
  screen.put(2, 0, 0xDB, 0x00);  // black on black hides even a block
  screen.put(3, 0, 0xDB, 0x1C);  // colour bits beyond the adapter: normal
  const kitpc::Canvas c = kitpc::draw_text_screen(screen, true, false);
  EXPECT_EQ(c.at(3, 3), pc_colour(7));
  EXPECT_EQ(c.at(11, 15), pc_colour(15));
  EXPECT_EQ(c.at(11, 14), pc_colour(0));
  EXPECT_EQ(c.at(19, 8), pc_colour(0));
  EXPECT_EQ(c.at(27, 8), pc_colour(15));
}

}  // namespace
