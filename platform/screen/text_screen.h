// The PC's text screen as video memory: 25 rows of 40 or 80 cells of
// character and attribute, laid out as at segment B800h (B000h on the
// monochrome adapter), with the BIOS cursor and the two ways programs write
// to it: the console (cprintf, in the current colours) and the teletype of
// standard output (printf, keeping each cell's colour).
//
// Every write reaches video memory through this class, direct writes of a
// program to its segment included (poke, write_memory), so it always knows
// whether the picture changed: generation() moves when a byte of video
// memory, the mode or the cursor's position or shape really changes, and
// never when a write leaves things as they were.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kitpc {

// A text mode of the BIOS. Modes 0 and 1 have 40 columns, 2, 3 and 7 have
// 80; 7 is the monochrome adapter's. Modes 0 and 2 only turn the colour
// burst off, which a colour monitor does not show: they look like 1 and 3.
struct TextMode {
  int number;
  int columns;
  bool monochrome;
  // The segment of its video memory.
  std::uint16_t segment() const { return monochrome ? 0xB000 : 0xB800; }
};
// The text mode of a BIOS mode number; none for graphics and unknown modes.
std::optional<TextMode> text_mode(int number);

// How the adapter shows one attribute, in colours of the 16-colour palette.
// The monochrome adapter knows black, normal (7), bright (15), reverse
// video (black on normal) and underline, each one possibly blinking.
struct CellLook {
  std::uint8_t foreground, background;
  bool blink, underline;
};

class TextScreen {
 public:
  static constexpr int max_columns = 80;
  static constexpr int rows = 25;
  // Video memory: one page of the widest mode, two bytes a cell.
  static constexpr std::size_t memory_size = max_columns * rows * 2;

  TextScreen();  // mode 3, blank

  const TextMode& mode() const { return mode_; }
  int columns() const { return mode_.columns; }
  // Sets a text mode as the BIOS does: video memory blank in attribute 07h,
  // cursor home in the adapter's default shape. False (and nothing changed)
  // for a mode that is not a text mode.
  bool set_mode(int number);

  std::uint8_t character(int x, int y) const { return memory_[offset(x, y)]; }
  std::uint8_t attribute(int x, int y) const { return memory_[offset(x, y) + 1]; }
  void put(int x, int y, std::uint8_t ch, std::uint8_t attr);
  // What the adapter of the current mode makes of an attribute.
  CellLook look(std::uint8_t attribute) const;

  // Video memory itself, two bytes a cell, row after row of columns() cells;
  // offsets from the start of the segment. Writes off its end are lost and
  // reads there give 0, as with memory no adapter answers for.
  const std::array<std::uint8_t, memory_size>& memory() const { return memory_; }
  std::uint8_t peek(std::size_t offset) const { return offset < memory_size ? memory_[offset] : 0; }
  void poke(std::size_t offset, std::uint8_t byte);
  void write_memory(std::size_t offset, std::span<const std::uint8_t> bytes);

  // The cursor, 0-based.
  int cursor_x() const { return cursor_x_; }
  int cursor_y() const { return cursor_y_; }
  void set_cursor(int x, int y);
  // Start and end scan lines of the cursor; start > end, or bit 5 of the
  // start, hides it.
  std::uint8_t cursor_start() const { return cursor_start_; }
  std::uint8_t cursor_end() const { return cursor_end_; }
  void set_cursor_shape(std::uint8_t start, std::uint8_t end);
  // Whether the cursor's shape lets it be seen.
  bool cursor_visible() const { return !(cursor_start_ & 0x20) && (cursor_start_ & 0x1F) <= (cursor_end_ & 0x1F); }
  // Whether any cell has its blink bit (bit 7 of the attribute) set.
  bool any_blinking() const;

  std::uint8_t text_attribute = 0x07;

  void clear();  // in the current attribute, cursor home
  // Console output: \a is left to the caller; \n moves down, \r to column 1.
  // Returns the number of bells (BEL characters) met.
  int console_write(std::string_view text);
  int tty_write(std::string_view text);  // standard output: \n is a new line
  void scroll_up(std::uint8_t fill_attribute);

  // Moves on every real change of video memory, the mode or the cursor's
  // position or shape, so displays know when to redraw.
  std::uint64_t generation() const { return generation_; }

  // The machine's idle check: mark() notes what the screen shows now, at no
  // cost; shows_mark() says whether video memory, the mode and the cursor
  // position are as they were then, however much was written in between
  // (a program that redraws the same picture changes nothing).
  void mark();
  bool shows_mark() const;

  // The screen as 25 lines of columns() characters (UTF-8, NUL as a blank).
  std::string dump_text() const;
  // The attributes as 25 lines of 2 x columns() lower-case hex digits.
  std::string dump_attributes() const;

 private:
  // The stretch of memory the idle check saves before its first change.
  static constexpr std::size_t line_bytes = max_columns * 2;
  static constexpr int lines = rows;

  std::size_t offset(int x, int y) const { return static_cast<std::size_t>(y * columns() + x) * 2; }
  // Every write to video memory ends here.
  void store(std::size_t offset, const std::uint8_t* bytes, std::size_t count);
  void fill_cells(std::size_t first_cell, std::size_t count, std::uint8_t ch, std::uint8_t attr);
  void move_cursor(int x, int y);
  void line_feed(std::uint8_t fill_attribute);

  TextMode mode_;
  std::array<std::uint8_t, memory_size> memory_{};
  int cursor_x_ = 0, cursor_y_ = 0;
  std::uint8_t cursor_start_ = 6, cursor_end_ = 7;
  std::uint64_t generation_ = 0;

  // What the lines changed since mark() held then, and which those are.
  std::array<std::uint8_t, memory_size> marked_memory_{};
  std::uint32_t saved_lines_ = ~0u;  // all: no mark to keep
  std::uint64_t marked_generation_ = 0;
  int marked_mode_ = 3, marked_cursor_x_ = 0, marked_cursor_y_ = 0;
};

}  // namespace kitpc
