#include "graphics/graphics_screen.h"

#include <string_view>

namespace kitpc {

namespace {
// The driver's arrow, hot spot at the top-left tip: B black outline,
// W white body, '.' leaves the picture showing through.
constexpr int arrow_width = 11;
constexpr int arrow_height = 16;
constexpr std::string_view arrow[arrow_height] = {
    "B..........", "BB.........", "BWB........", "BWWB.......", "BWWWB......", "BWWWWB.....",
    "BWWWWWB....", "BWWWWWWB...", "BWWWWWWWB..", "BWWWWWWWWB.", "BWWWWWBBBBB", "BWWBWWB....",
    "BWB.BWWB...", "BB...BWWB..", "B.....BWWB.", "......BBB..",
};

// What one mark of the arrow makes of the picture pixel under it.
std::uint8_t over(char mark, std::uint8_t picture) {
  switch (mark) {
    case 'B': return 0;
    case 'W': return 15;
    default: return picture;
  }
}
}  // namespace

void GraphicsScreen::set_cursor(bool shown, int x, int y) {
  if (shown == cursor_shown_ && (!shown || (x == cursor_x_ && y == cursor_y_))) return;
  cursor_shown_ = shown;
  cursor_x_ = x;
  cursor_y_ = y;
  ++generation_;
}

std::uint8_t GraphicsScreen::shown_pixel(int x, int y) const {
  const std::uint8_t picture = pixel(x, y);
  const int dx = x - cursor_x_, dy = y - cursor_y_;
  if (!cursor_shown_ || dx < 0 || dy < 0 || dx >= arrow_width || dy >= arrow_height) return picture;
  return over(arrow[dy][dx], picture);
}

void GraphicsScreen::compose(Frame& out) const {
  out = pixels_;
  if (!cursor_shown_) return;
  for (int dy = 0; dy < arrow_height; ++dy)
    for (int dx = 0; dx < arrow_width; ++dx) {
      const int x = cursor_x_ + dx, y = cursor_y_ + dy;
      if (on_screen(x, y)) out[y * width + x] = over(arrow[dy][dx], out[y * width + x]);
    }
}

}  // namespace kitpc
