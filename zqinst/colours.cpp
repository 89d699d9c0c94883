// The colour tables, the working set's order and storing it back. The
// menus, picker and tour are in colour_editor.cpp; the sets and the
// previews in colour_sets.cpp.
#include "colours.h"

#include <algorithm>

namespace zq {

namespace {

// Editing group i (from 1) comes from stored group stored_group[i - 1].
constexpr std::array<int, colour_group_count> stored_group = {1, 2, 3, 6, 7, 15, 12, 13, 9, 14, 8, 10, 4, 5, 11};

// Editing byte k of group i is stored byte byte_pattern[i - 1][k].
constexpr std::array<std::string_view, colour_group_count> byte_pattern = {
    "3520146", "1352406", "1352406", "1063245", "1063245", "0132465", "0132645", "0132645",
    "0132645", "0132645", "0134265", "3240615", "1352406", "1352406", "0123456",
};

// Indexed by area - 1. Area 4 has nine elements, more than the seven bytes a pattern covers, so
// they cannot all lie in one group.
constexpr std::array<int, colour_area_count> element_counts = {3, 5, 6, 9, 7, 4, 4, 4, 4, 4, 5, 3};

constexpr int mirrored_group = 3;
// Editing groups 13 and 14 are stored groups 4 and 5 and share group 3's byte pattern, so the
// copies are also identical in stored order.
constexpr int mirror_groups[] = {13, 14};

// Groups count from 1, bytes from 0. Editing group 4, byte 0 lies in stored group 6 at digit 1, so
// its position is (6 - 1) * 7 + 1 = 36.
constexpr std::size_t stored_position(int editing_group, int editing_byte) {
  const int group = stored_group[static_cast<std::size_t>(editing_group - 1)];
  const int byte =
      byte_pattern[static_cast<std::size_t>(editing_group - 1)][static_cast<std::size_t>(editing_byte)] - '0';
  return static_cast<std::size_t>((group - 1) * colour_group_size + byte);
}
constexpr std::size_t editing_position(int editing_group, int editing_byte) {
  return static_cast<std::size_t>((editing_group - 1) * colour_group_size + editing_byte);
}

// Where the kind's tables stand in a full colour set.
std::size_t kind_offset(DisplayKind kind) {
  // The numbers must match the order in which full_set lays out its tables: colour, monochrome,
  // black and white.
  switch (kind) {
    case DisplayKind::monochrome: return 1;
    case DisplayKind::black_and_white: return 2;
    case DisplayKind::colour: break;
  }
  return 0;
}

}  // namespace

ColourSet editing_order(const ColourSet& stored) {
  ColourSet working{};
  for (int group = 1; group <= colour_group_count; ++group)
    for (int byte = 0; byte < colour_group_size; ++byte)
      working[editing_position(group, byte)] = stored[stored_position(group, byte)];
  return working;
}

// Exact inverse of editing_order: the tables name each group once and each pattern holds each
// digit once, so no byte is lost or written twice.
ColourSet stored_order(const ColourSet& working) {
  ColourSet stored{};
  for (int group = 1; group <= colour_group_count; ++group)
    for (int byte = 0; byte < colour_group_size; ++byte)
      stored[stored_position(group, byte)] = working[editing_position(group, byte)];
  return stored;
}

// A full set holds three menu tables, then three window tables. For monochrome the menus start at
// menu_table_size and the windows at 3 * menu_table_size + window_table_size. The result is still
// in stored order.
ColourSet kind_colours(const FullColourSet& full, DisplayKind kind) {
  ColourSet stored{};
  const auto menus = full.begin() + static_cast<std::ptrdiff_t>(kind_offset(kind) * menu_table_size);
  const auto windows =
      full.begin() + static_cast<std::ptrdiff_t>(3 * menu_table_size + kind_offset(kind) * window_table_size);
  std::copy_n(menus, menu_table_size, stored.begin());
  std::copy_n(windows, window_table_size, stored.begin() + menu_table_size);
  return stored;
}

int element_count(int area) { return element_counts[static_cast<std::size_t>(area - 1)]; }

// Each area needs an image that paints its elements, or recolouring would show nothing. Areas 1,
// 2, 3 and 10 share image 0, for example. The area must be 1 to 12; it is not checked.
int preview_of_area(int area) {
  constexpr std::array<int, colour_area_count> images = {0, 0, 0, 1, 2, 3, 4, 4, 4, 0, 3, 4};
  return images[static_cast<std::size_t>(area - 1)];
}

namespace {
struct KindTables {
  std::span<std::uint8_t, menu_table_size> menus;
  std::span<std::uint8_t, window_table_size> windows;
};
KindTables tables_of(const ColourBlocks& blocks, DisplayKind kind) {
  switch (kind) {
    case DisplayKind::monochrome: return {blocks.monochrome_menus, blocks.monochrome_windows};
    case DisplayKind::black_and_white: return {blocks.bw_menus, blocks.bw_windows};
    case DisplayKind::colour: break;
  }
  return {blocks.colour_menus, blocks.colour_windows};
}
}  // namespace

ColourSet load_colours(const ColourBlocks& blocks, DisplayKind kind) {
  const KindTables tables = tables_of(blocks, kind);
  ColourSet stored{};
  // Menus first, then windows: the same joined layout that kind_colours produces and
  // stored_position indexes.
  std::copy(tables.menus.begin(), tables.menus.end(), stored.begin());
  std::copy(tables.windows.begin(), tables.windows.end(), stored.begin() + menu_table_size);
  return editing_order(stored);
}

// Works on editing order only: the seven bytes from position 14 are copied to 84 and 91.
void mirror_group_3(ColourSet& working) {
  for (int mirror : mirror_groups)
    std::copy_n(working.begin() + static_cast<std::ptrdiff_t>(editing_position(mirrored_group, 0)), colour_group_size,
                working.begin() + static_cast<std::ptrdiff_t>(editing_position(mirror, 0)));
}

// Takes the set by value, so mirroring leaves the caller's copy alone. An edit to group 3 reaches
// its two copies here, before the conversion, and the other display kinds' tables stay as they
// were.
void store_colours(const ColourBlocks& blocks, DisplayKind kind, ColourSet working) {
  mirror_group_3(working);
  const ColourSet stored = stored_order(working);
  const KindTables tables = tables_of(blocks, kind);
  std::copy_n(stored.begin(), menu_table_size, tables.menus.begin());
  std::copy_n(stored.begin() + menu_table_size, window_table_size, tables.windows.begin());
}

}  // namespace zq
