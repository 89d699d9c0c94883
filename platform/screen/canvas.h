// A picture of 32-bit pixels, and what the pictures of the kit draw on it:
// boxes, lines, discs and code page 437 text in the PC's fonts.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/font.h"

namespace kitpc {

// A picture of 32-bit pixels (0xAARRGGBB).
struct Canvas {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  Canvas() = default;
  Canvas(int w, int h, std::uint32_t fill = 0xFF000000) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  void fill_rect(int x, int y, int w, int h, std::uint32_t colour);
  void frame_rect(int x, int y, int w, int h, std::uint32_t colour);
  void line(int x0, int y0, int x1, int y1, std::uint32_t colour);
  void disc(int cx, int cy, int r, std::uint32_t colour);
  // Code page 437 text; a transparent background when `bg` is 0.
  void text(int x, int y, std::string_view cp437, std::uint32_t fg, std::uint32_t bg = 0,
            const Font& font = vga_font_8x16());
};

}  // namespace kitpc
