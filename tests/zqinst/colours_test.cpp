// The colour tables: working-set order, storing, display kinds, the
// built-in sets and the previews.
#include "colours.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using namespace zq;

// Owns the six tables that loading and storing work on. A 35-byte table holds five groups of seven
// bytes and a 70-byte table ten, so one kind's pair makes up the 105 bytes of a working set.
struct Blocks {
  std::array<std::uint8_t, 35> c3{}, m11{}, b12{};
  std::array<std::uint8_t, 70> c4{}, m13{}, b14{};
  // What is stored through the result lands in this object's arrays, so the object must outlive
  // it. The braces follow the order ColourBlocks takes, not the order of declaration above: m11
  // and b12 come before m13 and b14.
  ColourBlocks spans() { return {c3, c4, m11, b12, m13, b14}; }
};

// The generator comes by reference, so successive calls give different sets, while the fixed seeds
// in the tests keep every run the same.
ColourSet random_set(std::mt19937& random) {
  ColourSet set{};
  for (auto& byte : set) byte = static_cast<std::uint8_t>(random());
  return set;
}

TEST(Colours, LoadingThenStoringIsTheIdentityForEveryGroup) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    const ColourSet stored = random_set(random);
    const ColourSet working = editing_order(stored);
    EXPECT_EQ(stored_order(working), stored);
    // Each group's bytes stay in their group, moved as its pattern says.
    EXPECT_EQ(working[0], stored[3]);           // group 1 pattern "3520146"
    // The pattern's first digit is 1, so working byte 21 comes from offset 1 of the sixth stored
    // group, byte 36.
    EXPECT_EQ(working[3 * 7 + 0], stored[5 * 7 + 1]);  // group 4 from stored 6, "1063245"
    EXPECT_EQ(working[5 * 7 + 6], stored[14 * 7 + 5]);  // group 6 from stored 15, "0132465"
    EXPECT_EQ(working[14 * 7 + 3], stored[10 * 7 + 3]);  // group 15 from stored 11 unchanged
    const ColourSet again = random_set(random);
    // The round trip begun from the working side, so that each function is checked as the inverse
    // of the other.
    EXPECT_EQ(editing_order(stored_order(again)), again);
  }
}

TEST(Colours, StoringWritesOnlyTheKindsTablesAndMirrorsPopUpsIntoGroupsThirteenAndFourteen) {
  std::mt19937 random(11);
  for (DisplayKind kind : {DisplayKind::colour, DisplayKind::monochrome, DisplayKind::black_and_white}) {
    Blocks blocks;
    // The two table sizes are different array types and cannot share one initializer list, hence a
    // second loop for the longer ones.
    for (auto* table : {&blocks.c3, &blocks.m11, &blocks.b12})
      for (auto& b : *table) b = static_cast<std::uint8_t>(random());
    for (auto* table : {&blocks.c4, &blocks.m13, &blocks.b14})
      for (auto& b : *table) b = static_cast<std::uint8_t>(random());
    // A full copy of the arrays, which the store below cannot reach.
    const Blocks before = blocks;
    ColourSet working = load_colours(blocks.spans(), kind);
    // Stored back unchanged but for the mirror, groups 1-12 and 15 stay.
    const int pop_up_item = element_index(3, 4);  // C: Selection bar
    // Area 3, item 4 is byte 2 * 7 + 3 = 17; its mirror in group 13 is byte 87, looked at below.
    working[static_cast<std::size_t>(pop_up_item)] = 0x5A;
    store_colours(blocks.spans(), kind, working);
    const ColourSet after = load_colours(blocks.spans(), kind);
    for (int group : {3, 13, 14})
      for (int byte = 0; byte < 7; ++byte)
        EXPECT_EQ(after[static_cast<std::size_t>((group - 1) * 7 + byte)], working[static_cast<std::size_t>(2 * 7 + byte)]);
    EXPECT_EQ(after[static_cast<std::size_t>(12 * 7 + 3)], 0x5A);
    // Bytes 84 to 97 are groups 13 and 14, which the store overwrites from group 3, so the
    // comparison leaves them out.
    for (int i = 0; i < 84; ++i) EXPECT_EQ(after[static_cast<std::size_t>(i)], working[static_cast<std::size_t>(i)]) << i;
    for (int i = 98; i < 105; ++i) EXPECT_EQ(after[static_cast<std::size_t>(i)], working[static_cast<std::size_t>(i)]) << i;
    // The stored groups 4 and 5 (the mirrors) changed in the 35-byte table.
    const auto& menus = kind == DisplayKind::colour ? blocks.c3 : kind == DisplayKind::monochrome ? blocks.m11 : blocks.b12;
    const auto& menus_before =
        kind == DisplayKind::colour ? before.c3 : kind == DisplayKind::monochrome ? before.m11 : before.b12;
    int changed = 0;
    for (std::size_t i = 21; i < 35; ++i) changed += menus[i] != menus_before[i];
    EXPECT_GT(changed, 0);
    // The other kinds' tables are untouched.
    EXPECT_EQ(kind != DisplayKind::colour, blocks.c3 == before.c3 && blocks.c4 == before.c4);
    // This checks both ways: for the kind just stored the left side is false, so at least one of
    // its two tables must have changed.
    EXPECT_EQ(kind != DisplayKind::monochrome, blocks.m11 == before.m11 && blocks.m13 == before.m13);
    EXPECT_EQ(kind != DisplayKind::black_and_white, blocks.b12 == before.b12 && blocks.b14 == before.b14);
  }
}

TEST(Colours, ElementsMapToTheirGroupsBytes) {
  EXPECT_EQ(element_index(1, 1), 0);
  EXPECT_EQ(element_index(2, 1), 7);
  EXPECT_EQ(element_index(4, 7), 3 * 7 + 6);
  // Area 4 has more than seven items: the eighth and ninth go on in group 15, which starts at 14 *
  // 7 = 98.
  EXPECT_EQ(element_index(4, 8), 98);
  EXPECT_EQ(element_index(4, 9), 99);
  EXPECT_EQ(element_index(12, 3), 11 * 7 + 2);
  int total = 0;
  for (int area = 1; area <= 12; ++area) total += element_count(area);
  EXPECT_EQ(total, 58);
}

TEST(Colours, EveryElementAppearsOnItsAreasPreviewAndNoCodeOutsideTheSet) {
  for (int image = 0; image < 5; ++image)
    for (const auto& row : preview_image(image).codes)
      for (char code : row) {
        // Codes reach '1' + 104 = 153, which is negative where char is signed, so the range is
        // tested on the unsigned value.
        const int c = static_cast<unsigned char>(code);
        EXPECT_TRUE(c < '1' || c <= '1' + 104) << image;
      }
  for (int area = 1; area <= 12; ++area) {
    const PreviewImage& image = preview_image(preview_of_area(area));
    for (int item = 1; item <= element_count(area); ++item) {
      // Both sides of the comparison below are plain char, so codes above 127 still match.
      const char code = static_cast<char>('1' + element_index(area, item));
      bool seen = false;
      for (const auto& row : image.codes)
        for (char c : row) seen = seen || c == code;
      EXPECT_TRUE(seen) << "area " << area << " item " << item;
    }
  }
}

TEST(Colours, BuiltInSetsDifferInColourAndShareMonochrome) {
  const FullColourSet& standard = builtin_colour_set(0);
  const FullColourSet& turquoise = builtin_colour_set(1);
  const FullColourSet& older = builtin_colour_set(2);
  EXPECT_NE(kind_colours(standard, DisplayKind::colour), kind_colours(turquoise, DisplayKind::colour));
  EXPECT_NE(kind_colours(standard, DisplayKind::colour), kind_colours(older, DisplayKind::colour));
  EXPECT_EQ(kind_colours(standard, DisplayKind::monochrome), kind_colours(older, DisplayKind::monochrome));
  // The default edit window is blue, and no element is drawn invisibly.
  const ColourSet working = editing_order(kind_colours(standard, DisplayKind::colour));
  EXPECT_EQ(working[static_cast<std::size_t>(element_index(4, 4))] >> 4, 1);
  for (int set = 0; set < 3; ++set)
    for (DisplayKind kind : {DisplayKind::colour, DisplayKind::monochrome, DisplayKind::black_and_white}) {
      const ColourSet colours = editing_order(kind_colours(builtin_colour_set(set), kind));
      for (int area = 1; area <= 12; ++area)
        for (int item = 1; item <= element_count(area); ++item) {
          const std::uint8_t a = colours[static_cast<std::size_t>(element_index(area, item))];
          // Bit 7 is left out of the background: 0x11 fails as blue on blue, while 0x99 passes
          // with foreground 9 on background 1.
          EXPECT_NE(a & 0x0F, (a >> 4) & 0x07) << set << " " << area << " " << item;
        }
      // Groups 13 and 14 mirror group 3.
      for (int byte = 0; byte < 7; ++byte) {
        EXPECT_EQ(colours[static_cast<std::size_t>(12 * 7 + byte)], colours[static_cast<std::size_t>(2 * 7 + byte)]);
        EXPECT_EQ(colours[static_cast<std::size_t>(13 * 7 + byte)], colours[static_cast<std::size_t>(2 * 7 + byte)]);
      }
    }
}

}  // namespace
