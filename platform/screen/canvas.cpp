/*
 * Draws shapes and glyphs by overwriting pixels, without blending. The other drawing methods break
 * their figure into small rectangles and hand them to fill_rect, the one place that writes colours
 * here, so later calls cover earlier ones. Right and bottom ends are exclusive: x 2 and w 3 fill
 * columns 2 to 4.
 */
#include "screen/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace kitpc {

void Canvas::fill_rect(int x, int y, int w, int h, std::uint32_t colour) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
  for (int yy = y0; yy < y1; ++yy)
    std::fill(&pixels[std::size_t(yy) * width + x0], &pixels[std::size_t(yy) * width + x1], colour);
}

void Canvas::frame_rect(int x, int y, int w, int h, std::uint32_t colour) {
  fill_rect(x, y, w, 1, colour);
  fill_rect(x, y + h - 1, w, 1, colour);
  fill_rect(x, y, 1, h, colour);
  fill_rect(x + w - 1, y, 1, h, colour);
}

void Canvas::line(int x0, int y0, int x1, int y1, std::uint32_t colour) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // The error term steers both axes: from (0, 0) to (3, 1) it starts at 2 and the path is (0, 0),
  // (1, 0), (2, 1), (3, 1). `e2` is taken once a round, so that the x step cannot sway the y test.
  for (int err = dx + dy;;) {
    fill_rect(x0, y0, 2, 2, colour);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::disc(int cx, int cy, int r, std::uint32_t colour) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r) fill_rect(cx + dx, cy + dy, 1, 1, colour);
}

void Canvas::text(int x, int y, std::string_view cp437, std::uint32_t fg, std::uint32_t bg, const Font& font) {
  for (unsigned char c : cp437) {
    const std::uint8_t* rows = font.glyph(c);
    for (int r = 0; r < font.height; ++r)
      for (int b = 0; b < 8; ++b) {
        const bool lit = rows[r] & (0x80 >> b);
        if (lit || bg) fill_rect(x + b, y + r, 1, 1, lit ? fg : bg);
      }
    x += 8;
  }
}

}  // namespace kitpc
