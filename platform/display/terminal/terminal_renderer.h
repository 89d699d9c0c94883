// Draws the PC's text screen in an ANSI terminal: code page 437 as UTF-8,
// attributes as the terminal's 16 colours, the BIOS cursor as its cursor;
// and, where the terminal has the room, a line of the kit's own below it.
// It keeps what it drew last and sends only the cells that changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/text_screen.h"

namespace kitpc {

// A line of cells of the kit's own: code page 437 characters, each with the
// PC attribute it is shown in.
struct TextLine {
  std::string text;
  std::string attributes;
  void add(std::string_view more, std::uint8_t attribute) {
    text += more;
    attributes.append(more.size(), static_cast<char>(attribute));
  }
  bool operator==(const TextLine&) const = default;
};

// Whether the user asked for no colour: NO_COLOR set and not empty.
bool no_colour_asked();

class TerminalRenderer {
 public:
  // The bytes that bring the terminal from the picture drawn last to
  // `screen`, with `below` on the terminal's row under the screen's 25 (at
  // most 80 cells of it; empty: nothing there); empty when nothing changed.
  // The first frame clears the terminal and draws every cell.
  std::string frame(const TextScreen& screen, const TextLine& below = {});
  // The terminal no longer shows what was drawn (resized, used by another
  // program): the next frame draws everything again.
  void invalidate() { valid_ = false; }

 private:
  static constexpr int cells = TextScreen::max_columns * TextScreen::rows;
  std::array<std::uint16_t, cells> drawn_{};  // character | attribute << 8
  TextLine drawn_below_;
  bool valid_ = false;
  int mode_ = 3;  // the text mode drawn last
  bool colour_ = !no_colour_asked();
  int terminal_attribute_ = -1;  // the colours the terminal is set to (0x100: underlined), -1 unknown
  int cursor_x_ = -1, cursor_y_ = -1, cursor_shape_ = -1;  // shape: 0 hidden, else the DECSCUSR number
};

// The escape sequence that sets a PC attribute: foreground 0..15, background
// 0..7, bit 7 blinking. Without colour (NO_COLOR) a bright foreground is
// bold and a background other than black reversed, so that highlights
// still show.
std::string attribute_sequence(std::uint8_t attribute, bool colour = true);

// Colours reset, cursor shown in the terminal's own shape. Starts with CAN,
// which ends any sequence a cut-off frame left open.
constexpr std::string_view terminal_reset_sequence = "\x18\x1b[0m\x1b[0 q\x1b[?25h";

}  // namespace kitpc
