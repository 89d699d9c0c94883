// The graphics screen's drawing operations on the picture: where the pixels
// of lines, bars, text and saved images land, the edges of the screen, and
// the mouse cursor kept off the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "graphics/drawing.h"
#include "graphics/graphics_text.h"
#include "graphics/png_image.h"
#include "screen/font.h"

using namespace kitpc;

namespace {
using Pixels = std::set<std::pair<int, int>>;

// Both corners count as part of the bar, so 0 to 639 by 0 to 479 covers the whole picture.
std::unique_ptr<GraphicsScreen> screen_filled(std::uint8_t colour) {
  auto s = std::make_unique<GraphicsScreen>();
  fill_bar(*s, 0, 0, 639, 479, colour);
  return s;
}

// Scans the whole screen, so comparing the result with an expected set finds stray pixels as well
// as missing ones. The background must be of another colour.
Pixels pixels_of(const GraphicsScreen& s, std::uint8_t colour) {
  Pixels out;
  for (int y = 0; y < GraphicsScreen::height; ++y)
    for (int x = 0; x < GraphicsScreen::width; ++x)
      if (s.pixel(x, y) == colour) out.insert({x, y});
  return out;
}
}  // namespace

TEST(Line, OnePixelPerStepEachNearestTheTrueLine) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // Both directions along each axis, shallow and steep slopes, the whole screen's diagonal and,
  // last, a single point.
  const Case cases[] = {
      {10, 20, 90, 20},   {90, 20, 10, 20}, {30, 5, 30, 300}, {80, 369, 20, 389},  {89, 369, 29, 389},
      {20, 389, 80, 369}, {5, 5, 300, 97},  {300, 97, 5, 5},  {100, 400, 113, 10}, {0, 0, 639, 479},
      {600, 10, 10, 470}, {50, 50, 51, 60}, {7, 7, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    auto s = screen_filled(0);
    draw_line(*s, c.x1, c.y1, c.x2, c.y2, 14);
    const Pixels got = pixels_of(*s, 14);
    const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    // The longer axis sets the number of steps, with a tie going to x. From (5,5) to (300,97) dx
    // is 295 and dy 92, so 296 pixels are due, one for each column.
    const bool along_x = dx >= dy;
    EXPECT_EQ(static_cast<int>(got.size()), std::max(dx, dy) + 1);
    EXPECT_TRUE(got.count({c.x1, c.y1}) && got.count({c.x2, c.y2}));
    // On the x branch dx is 0 only for the single point (7,7), where the slope would be 0 divided
    // by 0.
    for (auto [x, y] : got) {
      // Distance from the true line along the shorter axis, at most half a pixel.
      const double off = along_x ? (dx == 0 ? 0 : y - (c.y1 + double(c.y2 - c.y1) * (x - c.x1) / (c.x2 - c.x1)))
                                 : x - (c.x1 + double(c.x2 - c.x1) * (y - c.y1) / (c.y2 - c.y1));
      EXPECT_LE(std::abs(off), 0.5) << x << "," << y;
    }
  }
}

// The tie depends on the direction of drawing. From (0,0) the height 0.5 at x 1 goes to row 0 and
// 1.5 at x 3 to row 1; from (4,2) the same heights go to rows 1 and 2. The two lines therefore
// differ in two pixels, and swapping a line's ends is not neutral.
TEST(Line, HalfwayPixelsStayOnTheStartSide) {
  // From (0,0) to (4,2) the true line passes exactly between two rows at x 1 and 3.
  auto s = screen_filled(0);
  draw_line(*s, 0, 0, 4, 2, 15);
  EXPECT_EQ(pixels_of(*s, 15), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
  s = screen_filled(0);
  draw_line(*s, 4, 2, 0, 0, 15);
  EXPECT_EQ(pixels_of(*s, 15), (Pixels{{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}));
}

TEST(Clipping, ShapesOffTheEdgeKeepTheirOnScreenPixelsAndNothingWraps) {
  auto s = screen_filled(0);
  draw_line(*s, 600, 10, 700, 10, 15);  // the ground box's top edge reaches x 700
  fill_bar(*s, 630, 20, 700, 22, 15);
  fill_bar(*s, -5, 470, 3, 500, 15);
  draw_line(*s, -100, -100, -1, 300, 15);  // entirely off
  // What is left of the shapes: 40 pixels of the line, 10 by 3 of the right bar and 4 by 10 of the
  // corner one.
  Pixels expected;
  for (int x = 600; x <= 639; ++x) expected.insert({x, 10});
  for (int y = 20; y <= 22; ++y)
    for (int x = 630; x <= 639; ++x) expected.insert({x, y});
  for (int y = 470; y <= 479; ++y)
    for (int x = 0; x <= 3; ++x) expected.insert({x, y});
  EXPECT_EQ(pixels_of(*s, 15), expected);

  // A slanted line running off the right edge: its pixels on the screen are
  // those of the same line drawn further left, moved along.
  auto cut = screen_filled(0), whole = screen_filled(0);
  // Both lines run 90 across and 31 down, 100 columns apart, and the second lies wholly on the
  // screen. Moving the first line's end to the edge before stepping could change its slope and
  // rounding, which this comparison would show.
  draw_line(*cut, 610, 100, 700, 131, 15);
  draw_line(*whole, 510, 100, 600, 131, 15);
  for (int y = 95; y <= 140; ++y)
    for (int x = 610; x <= 639; ++x) EXPECT_EQ(cut->pixel(x, y), whole->pixel(x - 100, y)) << x << "," << y;
}

TEST(Bar, FillsBothCornersInclusiveInEitherOrder) {
  auto a = screen_filled(0), b = screen_filled(0);
  fill_bar(*a, 108, 91, 109, 379, 2);
  fill_bar(*b, 109, 379, 108, 91, 2);
  const Pixels got = pixels_of(*a, 2);
  // Columns 108 to 109 make 2 and rows 91 to 379 make 289, as both ends are drawn.
  EXPECT_EQ(got.size(), 2u * 289u);
  EXPECT_TRUE(got.count({108, 91}) && got.count({109, 379}));
  EXPECT_EQ(got, pixels_of(*b, 2));
}

TEST(Text, EightByEightGlyphsByTheirTopLeftCornerOverThePicture) {
  auto s = screen_filled(3);
  draw_text(*s, vga_font_8x8(), 100, 50, "AE", 14);
  const Font& f = vga_font_8x8();
  // The top bit of a glyph's row is its leftmost pixel. Clear bits must leave the 3 beneath, and
  // the second letter's cell starts 8 pixels on, at x 108.
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t* rows = f.glyph(static_cast<std::uint8_t>("AE"[i]));
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b)
        EXPECT_EQ(s->pixel(100 + 8 * i + b, 50 + r), rows[r] & (0x80 >> b) ? 14 : 3) << i << " " << r << " " << b;
  }
  for (int x = 96; x < 120; ++x) EXPECT_EQ(s->pixel(x, 58), 3);  // nothing below the cell
}

TEST(Image, SavedAreaComesBackWhereverItIsPut) {
  auto s = screen_filled(0);
  // Neighbours differ by 7 across and 3 down, modulo 16, so an image shifted by one column or row
  // would not match.
  for (int y = 310; y <= 400; ++y)
    for (int x = 260; x <= 435; ++x) s->set_pixel(x, y, static_cast<std::uint8_t>((x * 7 + y * 3) % 16));
  // The corners are inclusive: 176 columns by 91 rows. put_image is given no size, so the buffer
  // has to carry it along with the pixels.
  std::vector<std::uint8_t> image(image_size(260, 310, 435, 400));
  get_image(*s, 260, 310, 435, 400, image.data());
  auto t = screen_filled(9);
  put_image(*t, 10, 20, image.data(), PutOp::copy);
  for (int y = 0; y < 91; ++y)
    for (int x = 0; x < 176; ++x) ASSERT_EQ(t->pixel(10 + x, 20 + y), s->pixel(260 + x, 310 + y)) << x << "," << y;
  // Just outside the image: left of it, right of it at 10 + 176 and below it at 20 + 91.
  EXPECT_EQ(t->pixel(9, 20), 9);
  EXPECT_EQ(t->pixel(186, 20), 9);
  EXPECT_EQ(t->pixel(10, 111), 9);

  // XOR twice gives the picture back.
  auto before = std::make_unique<GraphicsScreen::Frame>(t->pixels());
  put_image(*t, 10, 20, image.data(), PutOp::exclusive_or);
  // Without this check, an exclusive_or that drew nothing would pass the one after it.
  EXPECT_NE(t->pixels(), *before);
  put_image(*t, 10, 20, image.data(), PutOp::exclusive_or);
  EXPECT_EQ(t->pixels(), *before);
}

TEST(Image, OffScreenPartsAreSavedAsBlackAndPutClipped) {
  // Of the 20 by 20 area only the first 10 columns and rows are on the screen, so (9,9) is the
  // last image pixel with colour 5.
  auto s = screen_filled(5);
  std::vector<std::uint8_t> image(image_size(630, 470, 649, 489));
  get_image(*s, 630, 470, 649, 489, image.data());
  auto t = screen_filled(0);
  put_image(*t, 0, 0, image.data(), PutOp::copy);
  EXPECT_EQ(t->pixel(9, 9), 5);
  EXPECT_EQ(t->pixel(10, 9), 0);
  EXPECT_EQ(t->pixel(9, 10), 0);
  // Put at the bottom-right corner it stays on the screen: no wrap to row 0.
  auto u = screen_filled(0);
  // Only 5 by 5 pixels fit here, and all of them come from the part of the image that holds colour
  // 5.
  put_image(*u, 635, 475, image.data(), PutOp::copy);
  EXPECT_EQ(pixels_of(*u, 5),
            (Pixels{{635, 475}, {636, 475}, {637, 475}, {638, 475}, {639, 475}, {635, 476}, {636, 476},
                    {637, 476}, {638, 476}, {639, 476}, {635, 477}, {636, 477}, {637, 477}, {638, 477},
                    {639, 477}, {635, 478}, {636, 478}, {637, 478}, {638, 478}, {639, 478}, {635, 479},
                    {636, 479}, {637, 479}, {638, 479}, {639, 479}}));
}

TEST(Cursor, ShowsOverThePictureWithoutTouchingIt) {
  auto s = screen_filled(2);
  const GraphicsScreen::Frame picture = s->pixels();
  s->set_cursor(true, 100, 200);
  EXPECT_EQ(s->pixels(), picture);
  EXPECT_EQ(s->shown_pixel(100, 200), 0);   // the tip: outline
  EXPECT_EQ(s->shown_pixel(101, 203), 15);  // inside the arrow
  EXPECT_EQ(s->shown_pixel(110, 200), 2);   // beside it, the picture
  auto frame = std::make_unique<GraphicsScreen::Frame>();
  s->compose(*frame);
  // A frame is stored row by row, 640 pixels to each, so this is x 101, y 203.
  EXPECT_EQ((*frame)[203 * 640 + 101], 15);
  std::vector<std::uint8_t> image(image_size(90, 190, 130, 230));
  // The area surrounds the cursor at (100,200). Had get_image read the shown pixels, some of the
  // 41 by 41 would not be 2.
  get_image(*s, 90, 190, 130, 230, image.data());
  auto t = screen_filled(7);
  put_image(*t, 90, 190, image.data(), PutOp::copy);
  EXPECT_EQ(pixels_of(*t, 2).size(), 41u * 41u);  // the saved area holds no cursor

  s->set_cursor(false, 100, 200);
  s->compose(*frame);
  EXPECT_EQ(*frame, picture);
}

TEST(Png, HoldsThePictureInTheSixteenColoursWithoutTheCursor) {
  auto s = screen_filled(0);
  // Sixteen bars of 40 columns fill the width of 640, one for each colour.
  for (int c = 0; c < 16; ++c) fill_bar(*s, c * 40, 0, c * 40 + 39, 479, static_cast<std::uint8_t>(c));
  // The last bar is colour 15, so this one odd pixel also checks where the picture's final corner
  // lands.
  s->set_pixel(639, 479, 14);
  s->set_cursor(true, 5, 5);
  // The process id keeps test runs at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("graphics-png-" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(write_png(path.string(), *s));
  const auto back = read_png(path.string());
  std::filesystem::remove(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, s->pixels());
  EXPECT_FALSE(write_png("/nonexistent-dir/x.png", *s));
}

TEST(Teletype, CharactersFillTheirCellsAndTheScreenScrollsAtTheBottom) {
  auto s = screen_filled(4);
  // Column 2, row 1 is the cell whose top left pixel is (16,16). Unlike draw_text above, the clear
  // bits of a glyph become 0 here and don't keep the background's 4.
  s->text_cursor = {2, 1};
  EXPECT_EQ(teletype_write(*s, "Hi\a\n"), 1);
  const Font& f = vga_font_8x16();
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 8; ++b)
      EXPECT_EQ(s->pixel(16 + b, 16 + r), f.glyph('H')[r] & (0x80 >> b) ? teletype_colour : 0);
  EXPECT_EQ(s->text_cursor.column, 0);
  EXPECT_EQ(s->text_cursor.row, 2);

  // A new line below the last row moves the picture up a row of cells.
  s->text_cursor = {0, GraphicsScreen::text_rows - 1};
  // A marker to follow: one text row is 16 pixels, so it moves from y 100 to 84. Row 470 lies in
  // the last text row, which comes in blank.
  s->set_pixel(300, 100, 11);
  teletype_write(*s, "\n");
  EXPECT_EQ(s->pixel(300, 84), 11);
  EXPECT_EQ(s->pixel(300, 470), 0);
  EXPECT_EQ(s->text_cursor.row, GraphicsScreen::text_rows - 1);
}

TEST(Bar, RowsOffAnEdgeNeitherWrapNorCountAsChangesAndRedrawingTheSameChangesNothing) {
  auto s = screen_filled(0);
  // generation() must stay the same as long as no pixel changes, even when drawing calls are made.
  const std::uint64_t blank = s->generation();
  fill_bar(*s, -20, 100, -1, 120, 15);   // left of the screen
  fill_bar(*s, 640, 100, 700, 120, 15);  // right of it
  fill_bar(*s, 0, -9, 639, -1, 15);      // above
  fill_bar(*s, 0, 480, 639, 600, 15);    // below
  // Ends one pixel left of row 479. Without clipping, x -1 would land in the last column of row
  // 478.
  draw_line(*s, -50, 479, -1, 479, 15);
  EXPECT_EQ(s->generation(), blank);
  EXPECT_TRUE(pixels_of(*s, 15).empty());

  fill_bar(*s, 639, 5, 1000, 6, 9);  // the last column only, not column 0 of the next rows
  EXPECT_EQ(pixels_of(*s, 9), (Pixels{{639, 5}, {639, 6}}));
  const std::uint64_t drawn = s->generation();
  EXPECT_NE(drawn, blank);
  fill_bar(*s, 639, 5, 1000, 6, 9);
  // Only (639,6) of this line is on the screen, and it already has colour 9.
  draw_line(*s, 639, 6, 700, 6, 9);
  EXPECT_EQ(s->generation(), drawn);  // the same picture again
  // Columns 600 to 638 are new here, so the generation has to move again.
  draw_line(*s, 600, 6, 639, 6, 9);
  EXPECT_NE(s->generation(), drawn);
}
