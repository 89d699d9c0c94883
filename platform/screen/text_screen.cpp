/*
 * Keeps the text screen's video memory, mode and cursor, and can tell whether they changed. After
 * construction, cell writes from put(), poke(), fills, scrolling and both text writers pass
 * through store(), which compares before it copies; move_cursor() does the same for the position,
 * so generation_ stands still when nothing differs. store() also saves a line's old bytes before
 * its first change since mark(), and shows_mark() compares just those lines. That is why mark()
 * itself copies no video memory.
 */
#include "screen/text_screen.h"

#include <algorithm>
#include <cstring>

#include "screen/cp437.h"

namespace kitpc {

std::optional<TextMode> text_mode(int number) {
  switch (number) {
    case 0:
    case 1: return TextMode{number, 40, false};
    case 2:
    case 3: return TextMode{number, 80, false};
    case 7: return TextMode{number, 80, true};
    default: return std::nullopt;
  }
}

TextScreen::TextScreen() : mode_(*text_mode(3)) {
  for (std::size_t i = 0; i < memory_size; i += 2) {
    memory_[i] = ' ';
    memory_[i + 1] = 0x07;
  }
  // saved_lines_ begins with all its bits set, so until the first mark() shows_mark() compares
  // with this blank screen.
  marked_memory_ = memory_;
}

bool TextScreen::set_mode(int number) {
  const std::optional<TextMode> m = text_mode(number);
  if (!m) return false;
  // Setting the current mode again moves generation_ only through cells, a cursor position or a
  // shape that differ.
  if (m->number != mode_.number) ++generation_;
  mode_ = *m;
  // All 2000 cells, also in a 40-column mode, which shows the first 1000.
  fill_cells(0, memory_size / 2, ' ', 0x07);
  move_cursor(0, 0);
  // The BIOS's underline cursor: the last two lines of an 8-line cell, or of
  // the monochrome adapter's 14-line one.
  if (mode_.monochrome) set_cursor_shape(11, 12);
  else set_cursor_shape(6, 7);
  return true;
}

void TextScreen::set_cursor_shape(std::uint8_t start, std::uint8_t end) {
  if (start == cursor_start_ && end == cursor_end_) return;
  cursor_start_ = start;
  cursor_end_ = end;
  ++generation_;
}

CellLook TextScreen::look(std::uint8_t attr) const {
  const bool blink = attr & 0x80;
  if (!mode_.monochrome)
    return {static_cast<std::uint8_t>(attr & 0x0F), static_cast<std::uint8_t>((attr >> 4) & 0x07), blink, false};
  // The monochrome adapter decodes only a few patterns of the colour bits.
  const int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  // Bit 3 picks the bright shade: 01h gives an underlined 7 and 09h an underlined 15.
  const std::uint8_t shade = attr & 0x08 ? 15 : 7;
  if (fg == 0 && bg == 7) return {0, 7, blink, false};  // reverse video
  if (fg == 0) return {0, 0, blink, false};             // nothing shows
  return {shade, 0, blink, fg == 1};
}

void TextScreen::store(std::size_t at, const std::uint8_t* bytes, std::size_t count) {
  // Tested first, since `memory_size - at` would wrap round for an offset past the end.
  if (at >= memory_size) return;
  count = std::min(count, memory_size - at);
  while (count > 0) {
    const std::size_t line = at / line_bytes;
    const std::size_t n = std::min(count, (line + 1) * line_bytes - at);
    if (std::memcmp(&memory_[at], bytes, n) != 0) {
      const std::uint32_t bit = 1u << line;
      // The save must come before the copy below and happen once per mark(): a second one would
      // replace the marked bytes with changed ones.
      if (!(saved_lines_ & bit)) {
        std::memcpy(&marked_memory_[line * line_bytes], &memory_[line * line_bytes], line_bytes);
        saved_lines_ |= bit;
      }
      // The source can be video memory itself, as in scroll_up(), and memmove allows for overlap.
      std::memmove(&memory_[at], bytes, n);
      ++generation_;
    }
    at += n;
    bytes += n;
    count -= n;
  }
}

void TextScreen::fill_cells(std::size_t first_cell, std::size_t count, std::uint8_t ch, std::uint8_t attr) {
  std::array<std::uint8_t, line_bytes> pattern;
  for (std::size_t i = 0; i < line_bytes; i += 2) {
    pattern[i] = ch;
    pattern[i + 1] = attr;
  }
  // Pieces of a line's length, so that each is one comparison with memory.
  std::size_t at = first_cell * 2, left = count * 2;
  // `at` stays even, so each piece starts with a character byte as the pattern does: from cell
  // 100, at offset 200, the first piece is at most 120 bytes.
  while (left > 0) {
    const std::size_t n = std::min(left, line_bytes - at % line_bytes);
    store(at, pattern.data(), n);
    at += n;
    left -= n;
  }
}

void TextScreen::put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
  // A column past the end would otherwise land in the next row.
  if (x < 0 || x >= columns() || y < 0 || y >= rows) return;
  const std::uint8_t cell[2] = {ch, attr};
  store(offset(x, y), cell, 2);
}

void TextScreen::poke(std::size_t at, std::uint8_t byte) { store(at, &byte, 1); }

void TextScreen::write_memory(std::size_t at, std::span<const std::uint8_t> bytes) {
  store(at, bytes.data(), bytes.size());
}

void TextScreen::move_cursor(int x, int y) {
  if (x == cursor_x_ && y == cursor_y_) return;
  cursor_x_ = x;
  cursor_y_ = y;
  ++generation_;
}

void TextScreen::set_cursor(int x, int y) { move_cursor(std::clamp(x, 0, columns() - 1), std::clamp(y, 0, rows - 1)); }

// Covers the cells of the current mode, so at 40 columns the second half of video memory keeps its
// bytes.
void TextScreen::clear() {
  fill_cells(0, static_cast<std::size_t>(columns()) * rows, ' ', text_attribute);
  move_cursor(0, 0);
}

void TextScreen::scroll_up(std::uint8_t fill_attribute) {
  const std::size_t row_bytes = static_cast<std::size_t>(columns()) * 2;
  // Row by row from the top, each from the one below it, not yet moved.
  for (int y = 0; y + 1 < rows; ++y) store(y * row_bytes, &memory_[(y + 1) * row_bytes], row_bytes);
  fill_cells(static_cast<std::size_t>(rows - 1) * columns(), columns(), ' ', fill_attribute);
}

void TextScreen::line_feed(std::uint8_t fill_attribute) {
  if (cursor_y_ == rows - 1) scroll_up(fill_attribute);
  else move_cursor(cursor_x_, cursor_y_ + 1);
}

int TextScreen::console_write(std::string_view text) {
  int bells = 0;
  for (char raw : text) {
    const auto c = static_cast<std::uint8_t>(raw);
    switch (c) {
      case '\a': ++bells; break;
      case '\n': line_feed(text_attribute); break;
      case '\r': move_cursor(0, cursor_y_); break;
      case '\b': move_cursor(std::max(cursor_x_ - 1, 0), cursor_y_); break;
      default:
        put(cursor_x_, cursor_y_, c, text_attribute);
        // Wraps as soon as the last column is filled, so a character put in the bottom right cell
        // scrolls the screen at once.
        if (cursor_x_ + 1 == columns()) {
          move_cursor(0, cursor_y_);
          line_feed(text_attribute);
        } else {
          move_cursor(cursor_x_ + 1, cursor_y_);
        }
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
        // `here` was read before this move, so it is the colour where the cursor stood, not that
        // of column 0.
        move_cursor(0, cursor_y_);
        line_feed(here);
        break;
      case '\r': move_cursor(0, cursor_y_); break;
      case '\b': move_cursor(std::max(cursor_x_ - 1, 0), cursor_y_); break;
      // At least one space, then on to a multiple of 8: column 8 goes to 16, and column 75 wraps
      // to column 0 of the next line.
      case '\t': do { tty_write(" ");
        } while (cursor_x_ % 8 != 0);
        break;
      default:
        put(cursor_x_, cursor_y_, c, here);
        if (cursor_x_ + 1 == columns()) {
          move_cursor(0, cursor_y_);
          line_feed(here);
        } else {
          move_cursor(cursor_x_ + 1, cursor_y_);
        }
        break;
    }
  }
  return bells;
}

void TextScreen::mark() {
  saved_lines_ = 0;
  marked_generation_ = generation_;
  marked_mode_ = mode_.number;
  marked_cursor_x_ = cursor_x_;
  marked_cursor_y_ = cursor_y_;
}

bool TextScreen::shows_mark() const {
  // An equal generation proves that nothing changed; a different one may come from changes since
  // undone, so the state itself is compared below.
  if (generation_ == marked_generation_) return true;
  // A new cursor shape moves generation_ too, but by itself does not make the answer false.
  if (mode_.number != marked_mode_ || cursor_x_ != marked_cursor_x_ || cursor_y_ != marked_cursor_y_) return false;
  for (int line = 0; line < lines; ++line) {
    // A line without its bit still holds what it held at mark(), and its copy in marked_memory_
    // may be stale.
    if (!(saved_lines_ & (1u << line))) continue;
    const std::size_t at = line * line_bytes;
    if (std::memcmp(&memory_[at], &marked_memory_[at], line_bytes) != 0) return false;
  }
  return true;
}

std::string TextScreen::dump_text() const {
  std::string out;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns(); ++x) append_cp437_utf8(out, character(x, y));
    out += '\n';
  }
  return out;
}

std::string TextScreen::dump_attributes() const {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns(); ++x) {
      out += hex[attribute(x, y) >> 4];
      out += hex[attribute(x, y) & 0x0F];
    }
    out += '\n';
  }
  return out;
}

bool TextScreen::any_blinking() const {
  for (std::size_t i = 1; i < memory_.size(); i += 2)
    if (memory_[i] & 0x80) return true;
  return false;
}

}  // namespace kitpc
