#include "display/pixels/picture.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "graphics/palette.h"
#include "screen/text_cells.h"

namespace kitpc {

std::uint32_t pc_colour(int colour) {
  const Rgb& c = pc_palette[colour & 0x0F];
  return 0xFF000000u | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}

void draw_text_cell(Canvas& canvas, const TextScreen& screen, int x, int y, bool blink_on) {
  const int width = cell_pixel_width(screen);
  std::array<std::uint8_t, 16 * cell_pixel_height> colours;
  cell_pixels(screen, x, y, blink_on, colours);
  for (int r = 0; r < cell_pixel_height; ++r) {
    std::uint32_t* out = &canvas.pixels[std::size_t(y * cell_pixel_height + r) * canvas.width + std::size_t(x * width)];
    for (int b = 0; b < width; ++b) out[b] = pc_colour(colours[std::size_t(r * width + b)]);
  }
}

void draw_text_cursor(Canvas& canvas, const TextScreen& screen) {
  // The BIOS cursor: scan lines start..end of the cell in the cell's colour.
  // Shapes given in the 8-line cells of the colour adapter (as the BIOS
  // default 6..7) are doubled, as the VGA's cursor emulation does.
  int start = screen.cursor_start() & 0x1F, end = screen.cursor_end() & 0x1F;
  const bool off = (screen.cursor_start() & 0x20) || start > end;
  if (off) return;
  if (end < 8) {
    start *= 2;
    end = end * 2 + 1;
  }
  end = std::min(end, 15);
  const int columns = screen.columns(), widen = TextScreen::max_columns / columns;
  const int cx = screen.cursor_x(), cy = screen.cursor_y();
  if (cx >= 0 && cx < columns && cy >= 0 && cy < TextScreen::rows)
    canvas.fill_rect(cx * 8 * widen, cy * 16 + start, 8 * widen, end - start + 1,
                     pc_colour(screen.look(screen.attribute(cx, cy)).foreground));
}

Canvas draw_text_screen(const TextScreen& screen, bool blink_on, bool cursor_on) {
  Canvas canvas(text_picture_width, text_picture_height);
  for (int y = 0; y < TextScreen::rows; ++y)
    for (int x = 0; x < screen.columns(); ++x) draw_text_cell(canvas, screen, x, y, blink_on);
  if (cursor_on) draw_text_cursor(canvas, screen);
  return canvas;
}

Canvas draw_graphics_screen(const GraphicsScreen& screen) {
  Canvas canvas(GraphicsScreen::width, GraphicsScreen::height);
  // What a monitor shows: the picture with the mouse cursor on top.
  const auto frame = std::make_unique<GraphicsScreen::Frame>();
  screen.compose(*frame);
  const auto& px = *frame;
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = pc_colour(i);
  for (std::size_t i = 0; i < px.size(); ++i) canvas.pixels[i] = colours[px[i] & 0x0F];
  return canvas;
}

}  // namespace kitpc
