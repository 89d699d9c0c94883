// The IDE's screen settings: the display mode it starts in (interface code
// 6), whether it avoids snow on a colour adapter (code 7) and where its
// screen is split between the edit and message windows (code 5).
#pragma once

#include <cstdint>
#include <string_view>

#include "screen.h"

namespace zq {

// The glyphs of the key hints on the editors' hint rows (code page 437).
namespace hint_glyph {
constexpr std::string_view up_down = "\x18\x19", all_arrows = "\x18\x19\x1B\x1A";
constexpr std::string_view enter = "\x11\xD9", backspace = "\x11\xC4";
}  // namespace hint_glyph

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
