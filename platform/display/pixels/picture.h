// The PC's screen as pixels: the text screen drawn from video memory in the
// 8x16 font, or the 640x480 graphics screen, in the 16 standard colours. The
// window shows these; tests draw a headless run's screen the same way.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/graphics_screen.h"
#include "screen/font.h"
#include "screen/text_screen.h"

namespace kitpc {

// 0xAARRGGBB of a colour number.
std::uint32_t pc_colour(int colour);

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

constexpr int text_picture_width = TextScreen::max_columns * 8;
constexpr int text_picture_height = TextScreen::rows * 16;

// What a monitor shows of the text screen at one moment: `blink_on` is the
// phase in which blinking characters are visible, `cursor_on` that of the
// cursor. Blinking (attribute bit 7) is of the foreground; the background
// then is one of the eight dark colours.
Canvas draw_text_screen(const TextScreen& screen, bool blink_on, bool cursor_on);
// Parts of that picture, into a canvas of its size: one cell, and the
// cursor over its cell.
void draw_text_cell(Canvas& canvas, const TextScreen& screen, int x, int y, bool blink_on);
void draw_text_cursor(Canvas& canvas, const TextScreen& screen);
// The graphics screen as the program drew it.
Canvas draw_graphics_screen(const GraphicsScreen& screen);

}  // namespace kitpc
