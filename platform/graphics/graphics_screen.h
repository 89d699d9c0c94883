// The 640x480, 16-colour graphics screen: one colour number (0..15) a pixel.
//
// Two layers. The picture is what the program drew; every drawing operation,
// getimage, the PNG of --screen and `snap` see the picture alone. Over it the
// mouse driver puts its cursor (an arrow with its hot spot at the tip) as an
// overlay that never touches the picture, so the cursor cannot damage what is
// under it however the program draws. What a monitor would show is
// shown_pixel() / compose(): the picture with the cursor on top; the window
// displays that. generation() moves on when either layer changes.
#pragma once

#include <array>
#include <cstdint>

#include "base/zeroed_memory.h"

namespace kitpc {

class GraphicsScreen {
 public:
  static constexpr int width = 640;
  static constexpr int height = 480;
  using Frame = std::array<std::uint8_t, width * height>;

  // The picture.
  std::uint8_t pixel(int x, int y) const { return on_screen(x, y) ? (*pixels_)[y * width + x] : 0; }
  // Pixels off the screen are clipped.
  void set_pixel(int x, int y, std::uint8_t colour) {
    if (!on_screen(x, y)) return;
    std::uint8_t& p = (*pixels_)[y * width + x];
    colour &= 0x0F;
    if (p == colour) return;
    p = colour;
    ++generation_;
  }
  // The pixels from (x1, y1) to (x2, y2), corners included, x1 <= x2 and
  // y1 <= y2, clipped to the screen: bars and horizontal lines, at the speed
  // of memory.
  void fill_rect(int x1, int y1, int x2, int y2, std::uint8_t colour);
  // `count` pixels of a row from (x, y) rightwards, clipped: a character
  // cell's row, a row scrolled up. Only a real change counts.
  void write_row(int x, int y, const std::uint8_t* colours, int count);
  void clear() {
    pixels_->fill(0);
    ++generation_;
  }
  const Frame& pixels() const { return *pixels_; }

  // The mouse cursor overlay, its hot spot at (x, y).
  void set_cursor(bool shown, int x, int y);
  bool cursor_shown() const { return cursor_shown_; }
  // The picture with the cursor on top, as the monitor shows it.
  std::uint8_t shown_pixel(int x, int y) const;
  void compose(Frame& out) const;

  // Increases on every change of the picture or the cursor, so displays know
  // when to redraw.
  std::uint64_t generation() const { return generation_; }

  // What the program draws with: the pen of lines and text, the fill of bars.
  struct Pen {
    std::uint8_t colour = 15;       // lines, pixels of text
    std::uint8_t fill_colour = 15;  // bars
    bool fill_solid = true;         // false: bars are filled with the background, 0
  };
  Pen pen;

  // Where standard output writes on the graphics screen: the BIOS cursor in
  // cells of 8x16 pixels, 80 columns by 30 rows, 0-based.
  static constexpr int text_columns = 80, text_rows = 30;
  struct TextCursor {
    int column = 0, row = 0;
  };
  TextCursor text_cursor;

  static bool on_screen(int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; }

 private:
  ZeroedPtr<Frame> pixels_ = make_zeroed<Frame>();  // untouched while the program runs in text mode
  bool cursor_shown_ = false;
  int cursor_x_ = 0, cursor_y_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace kitpc
