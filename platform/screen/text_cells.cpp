/*
 * Turns one cell of the text screen into colour numbers, passing its attribute through the
 * screen's look() and its character through the 8x16 font.
 */
#include "screen/text_cells.h"

#include "screen/font.h"

namespace kitpc {

int cell_pixel_width(const TextScreen& screen) { return 8 * (TextScreen::max_columns / screen.columns()); }

void cell_pixels(const TextScreen& screen, int x, int y, bool blink_on, std::span<std::uint8_t> out) {
  const Font& font = vga_font_8x16();
  const int width = cell_pixel_width(screen), widen = width / 8;
  const CellLook look = screen.look(screen.attribute(x, y));
  const std::uint8_t background = look.background;
  // Hiding the glyph in its background colour takes the underline away with it.
  const std::uint8_t foreground = look.blink && !blink_on ? background : look.foreground;
  const std::uint8_t* glyph = font.glyph(screen.character(x, y));
  for (int r = 0; r < cell_pixel_height; ++r) {
    const bool underline = look.underline && r == cell_pixel_height - 1;
    // At 40 columns `widen` is 2, so b 0 and 1 both test bit 7 of the row.
    for (int b = 0; b < width; ++b)
      out[static_cast<std::size_t>(r * width + b)] =
          underline || (glyph[r] & (0x80 >> (b / widen))) ? foreground : background;
  }
}

}  // namespace kitpc
