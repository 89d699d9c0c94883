#include "graphics/graphics_screen.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// Whether any of the n bytes at p (n at most a row) is not `colour`. memcmp
// stops at the first difference, so a fill that changes the picture costs
// hardly more than the memset that follows.
bool any_differs(const std::uint8_t* p, std::size_t n, std::uint8_t colour) {
  static const auto solid_rows = [] {
    std::array<std::array<std::uint8_t, GraphicsScreen::width>, 16> rows;
    for (std::size_t c = 0; c < rows.size(); ++c) rows[c].fill(static_cast<std::uint8_t>(c));
    return rows;
  }();
  return std::memcmp(p, solid_rows[colour].data(), n) != 0;
}

// What one mark of the arrow makes of the picture pixel under it.
std::uint8_t over(char mark, std::uint8_t picture) {
  switch (mark) {
    case 'B': return 0;
    case 'W': return 15;
    default: return picture;
  }
}
}  // namespace

void GraphicsScreen::fill_rect(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width - 1);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, height - 1);
  if (x1 > x2 || y1 > y2) return;
  colour &= 0x0F;
  const auto n = static_cast<std::size_t>(x2 - x1 + 1);
  // Like set_pixel, only a real change counts: rows that already have the
  // colour are left alone.
  int y = y1;
  std::uint8_t* row = &(*pixels_)[static_cast<std::size_t>(y1) * width + static_cast<std::size_t>(x1)];
  while (y <= y2 && !any_differs(row, n, colour)) {
    ++y;
    row += width;
  }
  if (y > y2) return;
  if (n == static_cast<std::size_t>(width)) {
    std::memset(row, colour, n * static_cast<std::size_t>(y2 - y + 1));  // whole rows lie end to end
  } else {
    for (; y <= y2; ++y, row += width) std::memset(row, colour, n);
  }
  ++generation_;
}

void GraphicsScreen::write_row(int x, int y, const std::uint8_t* colours, int count) {
  if (y < 0 || y >= height) return;
  const int first = std::max(x, 0), last = std::min(x + count, width);
  if (first >= last) return;
  const auto n = static_cast<std::size_t>(last - first);
  std::uint8_t* row = &(*pixels_)[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(first)];
  const std::uint8_t* from = colours + (first - x);
  if (std::memcmp(row, from, n) == 0) return;
  std::memcpy(row, from, n);
  ++generation_;
}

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
  out = *pixels_;
  if (!cursor_shown_) return;
  for (int dy = 0; dy < arrow_height; ++dy)
    for (int dx = 0; dx < arrow_width; ++dx) {
      const int x = cursor_x_ + dx, y = cursor_y_ + dy;
      if (on_screen(x, y)) out[y * width + x] = over(arrow[dy][dx], out[y * width + x]);
    }
}

}  // namespace kitpc
