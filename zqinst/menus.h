// The customiser's menus: the record of each menu, the tree of 42 menus
// with their texts, help lines and placement, and the handlers of the
// value menus that show and change the settings.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zq {

constexpr int menu_items = 14;  // items of a menu, not counting the title
constexpr int last_menu = 42;   // menus 1 to 42 are used
constexpr int save_buffer_bytes = 2048;
constexpr int save_levels = 6;  // levels 2 to 5 save what lies under a menu

// One menu as the menu layer works it (screen.h).
struct Menu {
  std::array<std::string_view, menu_items + 1> texts{};  // item 0 is the title
  std::uint16_t enabled = 0;                             // bit n: item n can be chosen
  std::string_view help;                                 // row 25 while it is open, up to 128
  std::uint8_t kind = 0;
  std::array<char, menu_items> hot_keys{};  // each item's first character
  int current = 1, count = 0;
  int left = 0, top = 0, height = 0, width = 0;  // the interior; 0 for left or top: default
  int value_column = 0;                          // in the interior, where values are written
  std::uint8_t level = 0;                        // the save buffer's number; below 2 none
  std::uint8_t* save_buffer = nullptr;           // save_buffer_bytes, or null below level 2
  bool item_enabled(int item) const { return (enabled >> item) & 1; }
  void disable(int item) { enabled = static_cast<std::uint16_t>(enabled & ~(1u << item)); }
};

// Menus 0 to 43; 0 and 43 are never shown.
extern std::array<Menu, last_menu + 2> menus;

// The placement of a menu as the tree fixes it, before laying out.
struct MenuPlacement {
  int left = 0, top = 0, extra_width = 0, level = 0;
  int value_margin = -1;  // the value column is the width less this; -1: no values
};

// Fills the 42 menus, lays them out and disables every item whose codes
// the executable lacks (those the load did not mark present).
void build_menu_tree();

// Writes the current value of each of the menu's items in its value column
// (menus without a value column show none).
void show_menu_values(int menu);

// The title of menu 17 for segment kind 1 (Code), 2 (Data) or 3 (BSS).
void set_segment_menu_title(int kind);

// Handlers of the main menu's first four items: each runs its menu until
// Esc and ORs whether it changed anything into `modified`.
void compile_menu(bool& modified);
void project_menu(bool& modified);
void options_menu(bool& modified);
void debug_menu(bool& modified);

}  // namespace zq
