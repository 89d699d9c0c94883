#include "screen/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using kitpc::Font;

std::string rows_of(const Font& f, int c) {
  return std::string(reinterpret_cast<const char*>(f.glyph(std::uint8_t(c))), f.height);
}

class FontTest : public ::testing::TestWithParam<const Font* (*)()> {};

TEST_P(FontTest, BlanksAndBlocksAreWhereThePcHasThem) {
  const Font& f = *GetParam()();
  EXPECT_EQ(f.width, 8);
  for (int c : {0x00, 0x20, 0xFF}) EXPECT_EQ(rows_of(f, c), std::string(f.height, '\0')) << c;
  EXPECT_EQ(rows_of(f, 0xDB), std::string(f.height, '\xFF'));  // full block
  // Half blocks: the upper half lit, the lower dark, and the reverse.
  const std::string upper = rows_of(f, 0xDF), lower = rows_of(f, 0xDC);
  EXPECT_EQ(upper.front(), '\xFF');
  EXPECT_EQ(upper.back(), '\0');
  EXPECT_EQ(lower.front(), '\0');
  EXPECT_EQ(lower.back(), '\xFF');
}

TEST_P(FontTest, BoxLinesRunFromEdgeToEdge) {
  const Font& f = *GetParam()();
  // A vertical line (B3) is lit in every row, the same pixels each time.
  const std::string vertical = rows_of(f, 0xB3);
  EXPECT_NE(vertical[0], 0);
  EXPECT_EQ(vertical, std::string(f.height, vertical[0]));
  // A horizontal line (C4) lights one whole row; a cross (C5) joins both.
  EXPECT_NE(rows_of(f, 0xC4).find('\xFF'), std::string::npos);
  EXPECT_NE(rows_of(f, 0xC5).find('\xFF'), std::string::npos);
  EXPECT_NE(rows_of(f, 0xC5)[0], 0);
}

TEST_P(FontTest, EveryVisibleCharacterHasItsOwnGlyph) {
  const Font& f = *GetParam()();
  std::set<std::string> seen;
  for (int c = 1; c < 256; ++c) {
    if (c == 0x20 || c == 0xFF) continue;  // the blanks
    const std::string rows = rows_of(f, c);
    EXPECT_NE(rows, std::string(f.height, '\0')) << "blank glyph for " << c;
    EXPECT_TRUE(seen.insert(rows).second) << "glyph of " << c << " repeated";
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontTest,
                         ::testing::Values(
                             +[] { return &kitpc::vga_font_8x16(); }, +[] { return &kitpc::vga_font_8x8(); }),
                         [](const auto& param_info) {
                           const Font& f = *param_info.param();
                           return std::to_string(f.width) + "x" + std::to_string(f.height);
                         });

}  // namespace
