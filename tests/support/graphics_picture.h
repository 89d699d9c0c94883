// Reading a graphics-mode snapshot back: its pixels as colour numbers, and
// the characters that standard output left in its 8x16 text cells.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graphics_screen.h"
#include "screen/font.h"

namespace kittest {

using Frame = kitpc::GraphicsScreen::Frame;

inline int pixel_at(const Frame& f, int x, int y) { return f[y * kitpc::GraphicsScreen::width + x]; }

// The text in `length` cells from 1-based column x, row y, white on black in
// the 8x16 font; '?' for a cell that shows no character.
inline std::string cell_text(const Frame& f, int x, int y, int length) {
  const kitpc::Font& font = kitpc::vga_font_8x16();
  std::string out;
  for (int cell = 0; cell < length; ++cell) {
    const int left = (x - 1 + cell) * 8, top = (y - 1) * 16;
    char found = '?';
    for (int c = 32; c < 127 && found == '?'; ++c) {
      bool same = true;
      for (int r = 0; r < 16 && same; ++r)
        for (int b = 0; b < 8 && same; ++b)
          same = pixel_at(f, left + b, top + r) == (font.glyph(static_cast<std::uint8_t>(c))[r] & (0x80 >> b) ? 15 : 0);
      if (same) found = static_cast<char>(c);
    }
    out += found;
  }
  return out;
}

}  // namespace kittest
