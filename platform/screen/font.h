// The PC's built-in fonts: the VGA-style 8x16 font of the text screen and the
// 8x8 font of graphics text. Their data is made at build time from the
// system's console fonts (tools/psf_font_to_cpp.cpp).
#pragma once

#include <cstdint>

namespace kitpc {

// 256 glyphs in code page 437 order, `height` bytes each, one byte a row,
// bit 7 = leftmost pixel.
struct Font {
  int width;
  int height;
  const std::uint8_t* glyphs;

  const std::uint8_t* glyph(std::uint8_t c) const { return glyphs + c * height; }
};

const Font& vga_font_8x16();
const Font& vga_font_8x8();

}  // namespace kitpc
