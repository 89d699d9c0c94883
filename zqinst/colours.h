// The IDE's colours: the six colour blocks (a 35-byte menu table and a
// 70-byte window table for each display kind), the working set the editor
// changes, the three built-in colour sets, the five preview images of the
// IDE screen, and the "Set colors" menu with its picker and preview tour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "area.h"

namespace zq {

constexpr std::size_t menu_table_size = 35;
constexpr std::size_t window_table_size = 70;
constexpr std::size_t colour_set_size = menu_table_size + window_table_size;  // 15 groups of 7
constexpr std::size_t full_colour_set_size = 3 * colour_set_size;
constexpr int colour_group_count = 15;
constexpr int colour_group_size = 7;
constexpr int colour_area_count = 12;  // A to L

// 105 colours of one display kind. In stored order: the 35-byte table,
// then the 70-byte one. In editing order: groups 1 to 12 for the areas A
// to L, 13 and 14 copies of group 3, 15 the Edit area's items 8 and 9.
using ColourSet = std::array<std::uint8_t, colour_set_size>;
// All three kinds: colour 35, monochrome 35, black-and-white 35, colour
// 70, monochrome 70, black-and-white 70.
using FullColourSet = std::array<std::uint8_t, full_colour_set_size>;

ColourSet editing_order(const ColourSet& stored);
ColourSet stored_order(const ColourSet& working);  // the exact inverse
// Groups 13 and 14 of a working set made copies of group 3.
void mirror_group_3(ColourSet& working);

// One kind's 105 bytes of a full set, in stored order, and back.
ColourSet kind_colours(const FullColourSet& full, DisplayKind kind);

// The working-set byte of element `item` (from 1) of area `area` (1 to 12);
// the Edit area's items 8 and 9 live in group 15.
constexpr int element_index(int area, int item) {
  constexpr int edit_area = 4, edit_extra_group = 15;
  if (area == edit_area && item > colour_group_size)
    return (edit_extra_group - 1) * colour_group_size + item - colour_group_size - 1;
  return (area - 1) * colour_group_size + item - 1;
}
// How many elements each area has (menus 31 to 42).
int element_count(int area);

// The default, turquoise and version 1.x sets (menu 29 items 2 to 4).
const FullColourSet& builtin_colour_set(int number);  // 0, 1, 2

// A preview of the IDE screen: 15 rows of 43 cells, and for each cell a
// code: below '1' the customiser's normal attribute, '1' + n working-set
// byte n.
constexpr int preview_rows = 15;
constexpr int preview_columns = 43;
struct PreviewImage {
  std::array<std::array<char, preview_columns>, preview_rows> text{};
  std::array<std::array<char, preview_columns>, preview_rows> codes{};
};
constexpr char first_element_code = '1';
const PreviewImage& preview_image(int number);  // 0 to 4
// The image that shows area `area` (1 to 12).
int preview_of_area(int area);

// The six colour blocks of the settings store.
struct ColourBlocks {
  std::span<std::uint8_t, menu_table_size> colour_menus;          // interface code 3
  std::span<std::uint8_t, window_table_size> colour_windows;      // 4
  std::span<std::uint8_t, menu_table_size> monochrome_menus;      // 11
  std::span<std::uint8_t, menu_table_size> bw_menus;              // 12
  std::span<std::uint8_t, window_table_size> monochrome_windows;  // 13
  std::span<std::uint8_t, window_table_size> bw_windows;          // 14
};

// The kind's tables as a working set, and a working set stored back into
// them (group 3 first mirrored into 13 and 14); the other kinds' tables
// stay as they are.
ColourSet load_colours(const ColourBlocks& blocks, DisplayKind kind);
void store_colours(const ColourBlocks& blocks, DisplayKind kind, ColourSet working);

// The six blocks of the settings store.
ColourBlocks settings_colour_blocks();

// "Set colors": menu 29 on the tables of the display kind in force
// (display_kind()). Sets `modified` when it stores colours.
void colour_menu(bool& modified);

}  // namespace zq
