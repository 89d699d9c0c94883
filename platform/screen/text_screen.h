// The PC's text screen as video memory: 80x25 cells of character and
// attribute, laid out as at segment B800h, with the BIOS cursor and the two
// ways programs write to it: the console (cprintf, in the current colours)
// and the teletype of standard output (printf, keeping each cell's colour).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kitpc {

class TextScreen {
 public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;

  TextScreen();

  std::uint8_t character(int x, int y) const { return memory_[offset(x, y)]; }
  std::uint8_t attribute(int x, int y) const { return memory_[offset(x, y) + 1]; }
  void put(int x, int y, std::uint8_t ch, std::uint8_t attr);
  // Video memory itself, two bytes a cell, row by row.
  const std::array<std::uint8_t, columns * rows * 2>& memory() const { return memory_; }
  std::array<std::uint8_t, columns * rows * 2>& memory() { return memory_; }

  // The cursor, 0-based.
  int cursor_x() const { return cursor_x_; }
  int cursor_y() const { return cursor_y_; }
  void set_cursor(int x, int y);
  // Start and end scan lines of the cursor; start > end hides it.
  std::uint8_t cursor_start = 6, cursor_end = 7;

  std::uint8_t text_attribute = 0x07;

  void clear();  // in the current attribute, cursor home
  // Console output: \a is left to the caller; \n moves down, \r to column 1.
  // Returns the number of bells (BEL characters) met.
  int console_write(std::string_view text);
  int tty_write(std::string_view text);  // standard output: \n is a new line
  void scroll_up(std::uint8_t fill_attribute);

  // Increases on every change, so displays know when to redraw.
  std::uint64_t generation() const { return generation_; }

  // The screen as 25 lines of 80 characters (UTF-8, NUL as a blank).
  std::string dump_text() const;
  // The attributes as 25 lines of 160 lower-case hex digits.
  std::string dump_attributes() const;

 private:
  static int offset(int x, int y) { return (y * columns + x) * 2; }
  void line_feed(std::uint8_t fill_attribute);

  std::array<std::uint8_t, columns * rows * 2> memory_{};
  int cursor_x_ = 0, cursor_y_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace kitpc
