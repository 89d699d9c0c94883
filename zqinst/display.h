// The IDE's screen settings: the display mode it starts in (interface code
// 6), whether it avoids snow on a colour adapter (code 7) and where its
// screen is split between the edit and message windows (code 5).
#pragma once

#include <array>
#include <cstdint>

#include "screen.h"

namespace zq {

struct Menu;

// The bar kept over an item of an open menu while a dialogue that belongs
// to it runs (the snow test, the colour tour); the row's colours come back
// when it goes.
class KeptBar {
 public:
  KeptBar(int menu, int item);
  ~KeptBar();
  KeptBar(const KeptBar&) = delete;
  KeptBar& operator=(const KeptBar&) = delete;

 private:
  int left_, row_, width_;
  std::array<std::uint8_t, screen_columns> under_{};
};

// Menu 27's items and the display mode each stores; menu 28's items and
// the snow-checking value each stores.
constexpr std::uint8_t display_mode_default = 0xFF;
constexpr std::uint8_t display_modes[] = {display_mode_default, 3, 2, 2, 7};
constexpr std::uint8_t snow_values[] = {1, 0, 2};
// The split: the row of the message window's top border plus one.
constexpr int split_top_row = 7, split_bottom_row = 22;

// The main menu's "Mode for display": menu 27, the snow test, menu 28.
void display_mode_menu(bool& modified);

// Until a key is waiting, reads and rewrites each word of the 4000-byte
// text screen in turn, looking for a key after every word. The key stays
// waiting.
void snow_test_loop();

// The main menu's "Resize windows": the split line moved between rows 7
// and 22 over an edit window's frame.
void resize_windows(bool& modified);

}  // namespace zq
