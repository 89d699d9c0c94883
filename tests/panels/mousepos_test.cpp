// mousepos: the position line and the press line on the graphics screen.
#include <gtest/gtest.h>

#include "panel_support.h"

using namespace paneltest;

TEST(Mousepos, ShowsWhereTheMouseIsAndWhereItWasLastPressed) {
  const auto a = temp_file("a.png"), b = temp_file("b.png"), c = temp_file("c.png"), d = temp_file("d.png");
  const std::string script = "100 snap " + a.string() +
                             "\n"
                             "200 mouse 5 7\n"
                             "300 click 639 479\n"
                             "400 snap " +
                             b.string() +
                             "\n"
                             "500 mouse 20 30\n"
                             "600 snap " +
                             c.string() +
                             "\n"
                             "700 click 100 150\n"
                             "700 click 5 9\n"  // two clicks between two polls
                             "800 snap " +
                             d.string() +
                             "\n"
                             "900 key x\n";
  const auto run = kittest::run_kit("mousepos", script);
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  const auto pa = picture(a), pb = picture(b), pc = picture(c), pd = picture(d);
  ASSERT_TRUE(pa && pb && pc && pd);
  for (const auto& p : {a, b, c, d}) std::filesystem::remove(p);

  // With the cursor at the top left, and no press yet: the press line is absent.
  EXPECT_EQ(cell_text(*pa, 1, 2, 23), "LOCATE MOUSE :[000 000]");
  EXPECT_EQ(cell_text(*pa, 1, 3, 23), std::string(23, ' '));
  EXPECT_EQ(cell_text(*pb, 1, 2, 23), "LOCATE MOUSE :[639 479]");
  EXPECT_EQ(cell_text(*pb, 1, 3, 23), "PRESS  MOUSE :[639 479]");
  // Moving on leaves the press line as it was.
  EXPECT_EQ(cell_text(*pc, 1, 2, 23), "LOCATE MOUSE :[020 030]");
  EXPECT_EQ(cell_text(*pc, 1, 3, 23), "PRESS  MOUSE :[639 479]");
  EXPECT_EQ(cell_text(*pd, 1, 3, 23), "PRESS  MOUSE :[005 009]");
  // Nothing else is drawn: the rest of the screen stays black.
  int lit = 0;
  for (int y = 48; y < 480; ++y)
    for (int x = 0; x < 640; ++x) lit += at(*pd, x, y) != 0;
  EXPECT_EQ(lit, 0);
  // The key that ended it is not read; the text mode is back.
  EXPECT_EQ(run.events("text").size(), 1u);
}
