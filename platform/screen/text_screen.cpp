#include "screen/text_screen.h"

#include <algorithm>
#include <cstring>

#include "screen/cp437.h"

namespace kitpc {

TextScreen::TextScreen() {
  for (int i = 0; i < columns * rows; ++i) {
    memory_[i * 2] = ' ';
    memory_[i * 2 + 1] = 0x07;
  }
}

void TextScreen::put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
  if (x < 0 || x >= columns || y < 0 || y >= rows) return;
  const int o = offset(x, y);
  if (memory_[o] == ch && memory_[o + 1] == attr) return;
  memory_[o] = ch;
  memory_[o + 1] = attr;
  ++generation_;
}

void TextScreen::set_cursor(int x, int y) {
  x = std::clamp(x, 0, columns - 1);
  y = std::clamp(y, 0, rows - 1);
  if (x == cursor_x_ && y == cursor_y_) return;
  cursor_x_ = x;
  cursor_y_ = y;
  ++generation_;
}

void TextScreen::clear() {
  for (int i = 0; i < columns * rows; ++i) {
    memory_[i * 2] = ' ';
    memory_[i * 2 + 1] = text_attribute;
  }
  cursor_x_ = cursor_y_ = 0;
  ++generation_;
}

void TextScreen::scroll_up(std::uint8_t fill_attribute) {
  std::memmove(memory_.data(), memory_.data() + columns * 2, (rows - 1) * columns * 2);
  for (int x = 0; x < columns; ++x) {
    memory_[offset(x, rows - 1)] = ' ';
    memory_[offset(x, rows - 1) + 1] = fill_attribute;
  }
  ++generation_;
}

void TextScreen::line_feed(std::uint8_t fill_attribute) {
  if (cursor_y_ == rows - 1)
    scroll_up(fill_attribute);
  else
    ++cursor_y_;
  ++generation_;
}

int TextScreen::console_write(std::string_view text) {
  int bells = 0;
  for (char raw : text) {
    const auto c = static_cast<std::uint8_t>(raw);
    switch (c) {
      case '\a': ++bells; break;
      case '\n': line_feed(text_attribute); break;
      case '\r': cursor_x_ = 0; ++generation_; break;
      case '\b':
        if (cursor_x_ > 0) --cursor_x_;
        ++generation_;
        break;
      default:
        put(cursor_x_, cursor_y_, c, text_attribute);
        if (++cursor_x_ == columns) {
          cursor_x_ = 0;
          line_feed(text_attribute);
        }
        ++generation_;
        break;
    }
  }
  return bells;
}

int TextScreen::tty_write(std::string_view text) {
  int bells = 0;
  for (char raw : text) {
    const auto c = static_cast<std::uint8_t>(raw);
    // A scrolled-in line takes the colour of the cell the cursor is on.
    const std::uint8_t here = attribute(cursor_x_, cursor_y_);
    switch (c) {
      case '\a': ++bells; break;
      case '\n':
        cursor_x_ = 0;
        line_feed(here);
        break;
      case '\r': cursor_x_ = 0; ++generation_; break;
      case '\b':
        if (cursor_x_ > 0) --cursor_x_;
        ++generation_;
        break;
      case '\t':
        do {
          tty_write(" ");
        } while (cursor_x_ % 8 != 0);
        break;
      default:
        put(cursor_x_, cursor_y_, c, here);
        if (++cursor_x_ == columns) {
          cursor_x_ = 0;
          line_feed(here);
        }
        ++generation_;
        break;
    }
  }
  return bells;
}

std::string TextScreen::dump_text() const {
  std::string out;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) append_cp437_utf8(out, character(x, y));
    out += '\n';
  }
  return out;
}

std::string TextScreen::dump_attributes() const {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      out += hex[attribute(x, y) >> 4];
      out += hex[attribute(x, y) & 0x0F];
    }
    out += '\n';
  }
  return out;
}

}  // namespace kitpc
