#include "display/terminal/terminal_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "screen/cp437.h"

namespace kitpc {

namespace {

// PC colour order (blue, green, cyan, red...) to the ANSI order (red, green, yellow, blue...).
constexpr std::array<int, 8> ansi_colour = {0, 4, 2, 6, 1, 5, 3, 7};

void move_to(std::string& out, int x, int y) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", y + 1, x + 1);
  out += buffer;
}

// The BIOS cursor as a DECSCUSR shape: 0 when hidden (start line above the
// end line, or bit 5 set), a blinking block when it covers half the cell or
// more, else a blinking underline.
int cursor_shape(const TextScreen& screen) {
  const int start = screen.cursor_start(), end = screen.cursor_end();
  if ((start & 0x20) || (start & 0x1F) > (end & 0x1F)) return 0;
  return (end & 0x1F) - (start & 0x1F) >= 3 ? 1 : 3;
}

}  // namespace

bool no_colour_asked() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour && *no_colour;
}

std::string attribute_sequence(std::uint8_t attribute, bool colour) {
  const int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
  if (!colour)
    return std::string("\x1b[0") + (fg & 8 ? ";1" : "") + (bg ? ";7" : "") + (attribute & 0x80 ? ";5" : "") + "m";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "\x1b[0;%d;%d%sm", fg < 8 ? 30 + ansi_colour[fg] : 90 + ansi_colour[fg - 8],
                40 + ansi_colour[bg], attribute & 0x80 ? ";5" : "");
  return buffer;
}

std::string TerminalRenderer::frame(const TextScreen& screen, const TextLine& below) {
  std::string out;
  // A 40-column mode is drawn 40 wide; the monochrome one in its own looks.
  const int columns = screen.columns();
  if (screen.mode().number != mode_) valid_ = false;
  mode_ = screen.mode().number;
  if (!valid_) {
    out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    terminal_attribute_ = -1;
    cursor_shape_ = -1;
    drawn_below_ = {};
  }
  bool drew = !valid_;
  int at_x = -1, at_y = -1;  // where the terminal's cursor is after what we sent, -1 unknown
  const auto go_to = [&](int x, int y) {
    if (!drew) {
      out += "\x1b[?25l";  // no cursor flying over the cells being drawn
      drew = true;
    }
    if (x != at_x || y != at_y) move_to(out, x, y);
  };
  // `shown`: the attribute as the terminal shows it, 0x100 underlined.
  const auto put = [&](int x, int y, int width, std::uint8_t ch, int shown) {
    go_to(x, y);
    if (shown != terminal_attribute_) {
      out += attribute_sequence(static_cast<std::uint8_t>(shown), colour_);
      if (shown & 0x100) out += "\x1b[4m";
      terminal_attribute_ = shown;
    }
    append_cp437_utf8(out, ch);
    // After the last column the terminal waits to wrap: move explicitly.
    at_x = x + 1 < width ? x + 1 : -1;
    at_y = y;
  };
  const auto& memory = screen.memory();
  for (int i = 0; i < columns * TextScreen::rows; ++i) {
    const std::uint8_t ch = memory[i * 2], attribute = memory[i * 2 + 1];
    const auto cell = static_cast<std::uint16_t>(ch | attribute << 8);
    if (valid_ && drawn_[i] == cell) continue;
    const CellLook look = screen.look(attribute);
    put(i % columns, i / columns, columns, ch,
        look.foreground | look.background << 4 | (look.blink ? 0x80 : 0) | (look.underline ? 0x100 : 0));
    drawn_[i] = cell;
  }

  const std::size_t below_cells =
      std::min({below.text.size(), below.attributes.size(), std::size_t{TextScreen::max_columns}});
  for (std::size_t x = 0; x < below_cells; ++x) {
    if (x < drawn_below_.text.size() && drawn_below_.text[x] == below.text[x] &&
        drawn_below_.attributes[x] == below.attributes[x])
      continue;
    put(static_cast<int>(x), TextScreen::rows, TextScreen::max_columns, static_cast<std::uint8_t>(below.text[x]),
        static_cast<std::uint8_t>(below.attributes[x]));
  }
  if (drawn_below_.text.size() > below_cells) {
    // What the line had further along is erased to the terminal's own blank.
    go_to(static_cast<int>(below_cells), TextScreen::rows);
    out += "\x1b[0m\x1b[K";
    terminal_attribute_ = -1;
  }
  drawn_below_.text = below.text.substr(0, below_cells);
  drawn_below_.attributes = below.attributes.substr(0, below_cells);
  valid_ = true;

  const int shape = cursor_shape(screen);
  const bool cursor_moved = screen.cursor_x() != cursor_x_ || screen.cursor_y() != cursor_y_;
  if (!drew && !cursor_moved && shape == cursor_shape_) return out;
  if (shape == 0) {
    if (!drew) out += "\x1b[?25l";
  } else {
    move_to(out, screen.cursor_x(), screen.cursor_y());
    if (shape != cursor_shape_) out += "\x1b[" + std::to_string(shape) + " q";
    out += "\x1b[?25h";
  }
  cursor_x_ = screen.cursor_x();
  cursor_y_ = screen.cursor_y();
  cursor_shape_ = shape;
  return out;
}

}  // namespace kitpc
