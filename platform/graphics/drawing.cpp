/*
 * Draws lines, bars, text, character cells and saved images into a GraphicsScreen, which does most
 * of the clipping and counts the real changes. The corners of a bar or a saved rectangle may come
 * in either order, and are sorted first because fill_rect wants them ascending. get_image packs
 * pixels into nibbles and put_image unpacks them, so both must keep to the layout that image_size
 * measures. Nothing is remembered here between calls.
 */
#include "graphics/drawing.h"

#include <algorithm>
#include <cstdlib>

namespace kitpc {

namespace {
struct Span {
  int first, last;  // first <= last
};

Span ordered(int a, int b) { return a <= b ? Span{a, b} : Span{b, a}; }

// The part of [first, last] inside [0, size), empty when first > last.
Span clipped(Span s, int size) { return {std::max(s.first, 0), std::min(s.last, size - 1)}; }

// Rounds up, so a row of odd width ends in a half-used byte: 5 pixels take 3 bytes.
int row_bytes(int width) { return (width + 1) / 2; }
}  // namespace

void draw_line(GraphicsScreen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  // A single point has both differences 0 and is drawn as a horizontal run of one pixel.
  if (dy == 0 || dx == 0) {
    // Straight lines: clip first, then fill the run.
    if (dy == 0) {
      const Span s = ordered(x1, x2);
      screen.fill_rect(s.first, y1, s.last, y1, colour);
    } else {
      // fill_rect clips for itself, but this loop does not, so the column is tested and the rows
      // are cut to the screen before it starts.
      if (x1 < 0 || x1 >= GraphicsScreen::width) return;
      const Span s = clipped(ordered(y1, y2), GraphicsScreen::height);
      for (int y = s.first; y <= s.last; ++y) screen.set_pixel(x1, y, colour);
    }
    return;
  }
  // The decision term is twice the distance, in units of the major axis,
  // by which the true line passes beyond the midpoint between the two
  // candidates of the next step.
  int x = x1, y = y1;
  if (dx >= dy) {
    // From (0, 0) to (4, 2), d starts at 0 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1), (4,
    // 2). At x = 1 the line lies midway between two rows; d is 0 when that step is chosen, and the
    // strict test below keeps the start's row.
    int d = 2 * dy - dx;
    for (int n = 0; n <= dx; ++n) {
      screen.set_pixel(x, y, colour);
      if (d > 0) {
        y += sy;
        d -= 2 * dx;
      }
      d += 2 * dy;
      x += sx;
    }
  } else {
    // The same walk with the axes exchanged: y moves at every step, x only when d is positive.
    int d = 2 * dx - dy;
    for (int n = 0; n <= dy; ++n) {
      screen.set_pixel(x, y, colour);
      if (d > 0) {
        x += sx;
        d -= 2 * dy;
      }
      d += 2 * dx;
      y += sy;
    }
  }
}

void fill_bar(GraphicsScreen& screen, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  const Span xs = ordered(x1, x2), ys = ordered(y1, y2);
  screen.fill_rect(xs.first, ys.first, xs.last, ys.last, colour);
}

void draw_text(GraphicsScreen& screen, const Font& font, int x, int y, std::string_view text, std::uint8_t colour) {
  for (const char c : text) {
    // The cast matters where char is signed: codes from 128 up would otherwise become negative.
    const std::uint8_t* rows = font.glyph(static_cast<std::uint8_t>(c));
    for (int r = 0; r < font.height; ++r)
      for (int b = 0; b < font.width; ++b)
        if (rows[r] & (0x80 >> b)) screen.set_pixel(x + b, y + r, colour);
    x += font.width;
  }
}

void draw_cell(GraphicsScreen& screen, const Font& font, int x, int y, std::uint8_t ch, std::uint8_t foreground,
               std::uint8_t background) {
  const std::uint8_t* rows = font.glyph(ch);
  // write_row copies its bytes unmasked, unlike set_pixel, so the colours are cut to 0..15 here.
  foreground &= 0x0F;
  background &= 0x0F;
  std::uint8_t row[8];  // a glyph's row is one byte: at most 8 pixels
  const int width = std::min(font.width, 8);
  for (int r = 0; r < font.height; ++r) {
    for (int b = 0; b < width; ++b) row[b] = rows[r] & (0x80 >> b) ? foreground : background;
    screen.write_row(x, y + r, row, width);
  }
}

std::size_t image_size(int x1, int y1, int x2, int y2) {
  const Span xs = ordered(x1, x2), ys = ordered(y1, y2);
  const std::size_t width = static_cast<std::size_t>(xs.last - xs.first) + 1;
  const std::size_t height = static_cast<std::size_t>(ys.last - ys.first) + 1;
  // Corners (0, 0) and (8, 1) give 9 by 2 pixels: 5 bytes a row, so 4 + 5 * 2 = 14.
  return 4 + row_bytes(static_cast<int>(width)) * height;
}

void get_image(const GraphicsScreen& screen, int x1, int y1, int x2, int y2, std::uint8_t* image) {
  const Span xs = ordered(x1, x2), ys = ordered(y1, y2);
  const int width = xs.last - xs.first + 1, height = ys.last - ys.first + 1;
  // Low byte first: a width of 640 is stored as 639, 0x027F, in the bytes 0x7F and 0x02.
  image[0] = static_cast<std::uint8_t>(width - 1);
  image[1] = static_cast<std::uint8_t>((width - 1) >> 8);
  image[2] = static_cast<std::uint8_t>(height - 1);
  image[3] = static_cast<std::uint8_t>((height - 1) >> 8);
  std::uint8_t* out = image + 4;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; c += 2) {
      const std::uint8_t left = screen.pixel(xs.first + c, ys.first + r);
      // With an odd width the last pixel has no partner, and its low nibble is 0 rather than a
      // pixel from outside the rectangle.
      const std::uint8_t right = c + 1 < width ? screen.pixel(xs.first + c + 1, ys.first + r) : 0;
      *out++ = static_cast<std::uint8_t>(left << 4 | right);
    }
  }
}

void put_image(GraphicsScreen& screen, int x, int y, const std::uint8_t* image, PutOp op) {
  // The size comes from the image's own header, so the buffer must hold every row it announces.
  const int width = (image[0] | image[1] << 8) + 1;
  const int height = (image[2] | image[3] << 8) + 1;
  const std::uint8_t* rows = image + 4;
  for (int r = 0; r < height; ++r) {
    const int py = y + r;
    if (py < 0 || py >= GraphicsScreen::height) continue;
    // Found from r rather than by a running pointer, so rows skipped above the screen do not shift
    // the rest.
    const std::uint8_t* row = rows + static_cast<std::size_t>(r) * row_bytes(width);
    for (int c = 0; c < width; ++c) {
      const int px = x + c;
      if (px < 0 || px >= GraphicsScreen::width) continue;
      const std::uint8_t saved = c % 2 == 0 ? row[c / 2] >> 4 : row[c / 2] & 0x0F;
      const std::uint8_t under = screen.pixel(px, py);
      std::uint8_t result = saved;
      switch (op) {
        case PutOp::copy: break;
        // Putting the same image twice at one place restores the picture: 5 ^ 3 is 6, and 6 ^ 3 is
        // 5.
        case PutOp::exclusive_or: result = under ^ saved; break;
        case PutOp::inclusive_or: result = under | saved; break;
        case PutOp::conjunction: result = under & saved; break;
        // The complement also sets the bits above the nibble, hence the mask: 5 becomes 10.
        case PutOp::inverted_copy: result = ~saved & 0x0F; break;
      }
      screen.set_pixel(px, py, result);
    }
  }
}

}  // namespace kitpc
