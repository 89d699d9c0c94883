/*
 * Writes characters onto the graphics screen as a terminal would. teletype_write draws cells at
 * the screen's text cursor and moves it, and next_line scrolls the picture when the cursor would
 * pass the last row. The cursor belongs to the screen, so the next call continues where this one
 * stopped.
 */
#include "graphics/graphics_text.h"

#include <algorithm>

#include "graphics/drawing.h"
#include "screen/font.h"

namespace kitpc {

namespace {
constexpr int cell_width = 8, cell_height = 16;

void scroll_up(GraphicsScreen& screen) {
  constexpr int w = GraphicsScreen::width;
  // Going top down, each row is read before it is itself overwritten.
  for (int y = 0; y + cell_height < GraphicsScreen::height; ++y)
    screen.write_row(0, y, &screen.pixels()[static_cast<std::size_t>(y + cell_height) * w], w);
  screen.fill_rect(0, GraphicsScreen::height - cell_height, w - 1, GraphicsScreen::height - 1, 0);
}

void next_line(GraphicsScreen& screen) {
  GraphicsScreen::TextCursor& c = screen.text_cursor;
  c.column = 0;
  if (++c.row < GraphicsScreen::text_rows) return;
  c.row = GraphicsScreen::text_rows - 1;
  scroll_up(screen);
}
}  // namespace

int teletype_write(GraphicsScreen& screen, std::string_view text) {
  const Font& font = vga_font_8x16();
  GraphicsScreen::TextCursor& c = screen.text_cursor;
  int bells = 0;
  for (const char ch : text) {
    switch (ch) {
      case '\a': ++bells; break;
      case '\n': next_line(screen); break;
      case '\r': c.column = 0; break;
      case '\b': c.column = std::max(c.column - 1, 0); break;
      case '\t':
        // Column 5 goes to 8 and 8 to 16; from 72 on the result is 80, which wraps.
        c.column = (c.column / 8 + 1) * 8;
        if (c.column >= GraphicsScreen::text_columns) next_line(screen);
        break;
      default:
        draw_cell(screen, font, c.column * cell_width, c.row * cell_height, static_cast<std::uint8_t>(ch),
                  teletype_colour, 0);
        // The wrap comes right after column 79 is drawn, so a \n after a full line leaves an empty
        // row.
        if (++c.column >= GraphicsScreen::text_columns) next_line(screen);
    }
  }
  return bells;
}

}  // namespace kitpc
