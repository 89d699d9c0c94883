// The screen, menu and input layer: everything the customiser shows is
// written here, cell by cell or a row at a time, straight into video memory.
#include "screen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

#include "area.h"
#include "dos.h"
#include "menus.h"
#include "pc.h"

namespace zq {

// Drawing goes through the clipped cell writers or, for rectangles already known to fit, the raw
// copies in read_cells and write_cells. The palette and segment below are shared by the drawing
// code, so select_interface has to run before drawing when the display is not a colour one. Menus
// need lay_out_menus once, then show_menu, use_menu and erase_menu in that order. The prompts and
// the line editor borrow the status row: they save it and the cursor, loop on read_key, and put
// both back before returning.
Palette palette = colour_palette;
std::uint16_t video_segment = 0xB800;
TextWindow text_window;
std::uint8_t text_attribute = normal_attribute;

namespace {

int the_interface_mode = 3;

// A cell takes two bytes, the character and then its attribute, and a row takes 160. Column 1, row
// 1 gives 0; column 80, row 25 gives 158 + 3840 = 3998. There is no range check here, so callers
// clip first.
std::uint16_t cell_offset(int column, int row) {
  return static_cast<std::uint16_t>(2 * (column - 1) + 2 * screen_columns * (row - 1));
}

bool on_screen(int column, int row) {
  return column >= 1 && column <= screen_columns && row >= 1 && row <= screen_rows;
}

std::uint8_t upper(std::uint8_t c) { return static_cast<std::uint8_t>(std::toupper(c)); }

// The BIOS counts rows and columns from 0 and takes the row in the high byte, hence the two
// subtractions.
void place_cursor(int column, int row) {
  bios_video(0x0200, 0, 0, static_cast<std::uint16_t>((row - 1) << 8 | (column - 1)));
}

}  // namespace

// Only the drawing settings change here; no video mode is set. The mode is also remembered because
// show_edit_cursor needs it to pick the cursor's scan lines.
void select_interface(int mode) {
  the_interface_mode = mode;
  switch (mode) {
    case 2:
      palette = black_and_white_palette;
      video_segment = 0xB800;
      break;
    case 7:
      palette = monochrome_palette;
      video_segment = 0xB000;
      break;
    default:
      palette = colour_palette;
      video_segment = 0xB800;
      break;
  }
}

// ---- Cells --------------------------------------------------------------

void put_cell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  if (!on_screen(column, row)) return;
  const std::uint8_t cell[2] = {character, attribute};
  far_write(video_segment, cell_offset(column, row), cell, 2);
}

// The attribute is the second byte of the cell, hence the + 1. A position off the screen reads as
// 0, and set_cell_attribute ignores such a position, so a bar that overhangs the edge does no
// harm.
std::uint8_t cell_attribute(int column, int row) {
  return on_screen(column, row) ? peekb(video_segment, cell_offset(column, row) + 1) : 0;
}

void set_cell_attribute(int column, int row, std::uint8_t attribute) {
  if (on_screen(column, row)) pokeb(video_segment, cell_offset(column, row) + 1, attribute);
}

// Clips on both sides and then writes the row in one block. Text that starts left of the screen
// loses its hidden part: "abcd" at column -1 skips 2 characters and shows "cd" from column 1.
void write_text(int column, int row, std::string_view text, std::uint8_t attribute) {
  if (row < 1 || row > screen_rows || column > screen_columns) return;
  if (column < 1) {
    const std::size_t skipped = static_cast<std::size_t>(1 - column);
    if (skipped >= text.size()) return;
    text.remove_prefix(skipped);
    column = 1;
  }
  // After the clipping above, column is 1 to 80, so at most 80 characters fit and the cells array
  // cannot overflow. At column 79 only 2 characters are kept.
  const std::size_t fits = std::min(text.size(), static_cast<std::size_t>(screen_columns - column + 1));
  std::array<std::uint8_t, 2 * screen_columns> cells;
  for (std::size_t i = 0; i < fits; ++i) {
    cells[2 * i] = static_cast<std::uint8_t>(text[i]);
    cells[2 * i + 1] = attribute;
  }
  if (fits) far_write(video_segment, cell_offset(column, row), cells.data(), 2 * fits);
}

// Clips the columns itself so that the length below is positive; a bad row is left for write_text
// to reject. A reversed range draws nothing.
void fill_row(int row, int from, int to, std::uint8_t character, std::uint8_t attribute) {
  from = std::max(from, 1);
  to = std::min(to, screen_columns);
  if (from > to) return;
  write_text(from, row, std::string(static_cast<std::size_t>(to - from + 1), static_cast<char>(character)), attribute);
}

void clear_screen() {
  for (int row = 1; row <= screen_rows; ++row) fill_row(row, 1, screen_columns, ' ', normal_attribute);
}

// ---- The text window ----------------------------------------------------

void set_window(int left, int top, int right, int bottom) { text_window = {left, top, right, bottom}; }

void reset_window() { text_window = TextWindow{}; }

void write_at(int column, int row, std::string_view text, std::size_t first, std::uint8_t first_attribute) {
  // Column 1, row 1 is the window's own first cell: with left at 10, column 3 lands on screen
  // column 12.
  const int x = text_window.left + column - 1, y = text_window.top + row - 1;
  if (y > text_window.bottom || x > text_window.right) return;
  text = text.substr(0, static_cast<std::size_t>(text_window.right - x + 1));
  // Without this limit a `first` beyond the cut text would make substr throw. When it equals the
  // length, the second write gets an empty text and draws nothing.
  first = std::min(first, text.size());
  write_text(x, y, text.substr(0, first), first_attribute);
  write_text(x + static_cast<int>(first), y, text.substr(first), text_attribute);
}

// ---- Saved rectangles ---------------------------------------------------

namespace {

// A rectangle into and out of a buffer that holds 2 x its cells.
void read_cells(int left, int top, int right, int bottom, std::span<std::uint8_t> into) {
  const std::size_t row_bytes = 2 * static_cast<std::size_t>(right - left + 1);
  for (int row = top; row <= bottom; ++row) {
    far_read(video_segment, cell_offset(left, row), into.data(), row_bytes);
    into = into.subspan(row_bytes);
  }
}

void write_cells(int left, int top, int right, int bottom, std::span<const std::uint8_t> from) {
  const std::size_t row_bytes = 2 * static_cast<std::size_t>(right - left + 1);
  for (int row = top; row <= bottom; ++row) {
    far_write(video_segment, cell_offset(left, row), from.data(), row_bytes);
    from = from.subspan(row_bytes);
  }
}

}  // namespace

SavedCells save_cells(int left, int top, int right, int bottom) {
  // The rectangle is cut to the screen first, and the cut bounds are what gets stored, so
  // restore_cells writes back exactly the cells that were read.
  SavedCells saved{
      std::max(left, 1), std::max(top, 1), std::min(right, screen_columns), std::min(bottom, screen_rows), {}};
  // Nothing visible gives a default SavedCells with no cells, which restore_cells takes as nothing
  // to do.
  if (saved.left > saved.right || saved.top > saved.bottom) return SavedCells{};
  saved.cells.resize(2 * static_cast<std::size_t>((saved.right - saved.left + 1) * (saved.bottom - saved.top + 1)));
  read_cells(saved.left, saved.top, saved.right, saved.bottom, saved.cells);
  return saved;
}

void restore_cells(const SavedCells& saved) {
  if (saved.cells.empty()) return;
  write_cells(saved.left, saved.top, saved.right, saved.bottom, saved.cells);
}

void draw_frame(int left, int top, int width, int height, std::string_view title) {
  draw_frame(left, top, width, height, title, palette.frame);
}

void draw_frame(int left, int top, int width, int height, std::string_view title, std::uint8_t attribute) {
  using namespace frame_char;
  // These are the border's own column and row, just past the interior: left 15 and width 62 put
  // the right border in column 77, with the interior in columns 15 to 76.
  const int right = left + width, bottom = top + height;
  put_cell(left - 1, top - 1, top_left, attribute);
  fill_row(top - 1, left, right - 1, horizontal, attribute);
  put_cell(right, top - 1, top_right, attribute);
  for (int row = top; row < bottom; ++row) {
    put_cell(left - 1, row, vertical, attribute);
    put_cell(right, row, vertical, attribute);
  }
  put_cell(left - 1, bottom, bottom_left, attribute);
  fill_row(bottom, left, right - 1, horizontal, attribute);
  put_cell(right, bottom, bottom_right, attribute);
  if (title.empty()) return;
  // Cutting the title to width - 2 leaves room for the two blanks, so the corners survive. For
  // width 20 a title of 6 becomes 8 characters and starts (20 - 8) / 2 = 6 cells into the border.
  const std::string shown = " " + std::string(title.substr(0, static_cast<std::size_t>(std::max(width - 2, 0)))) + " ";
  write_text(left + (width - static_cast<int>(shown.size())) / 2, top - 1, shown, palette.title);
}

// ---- Cursor -------------------------------------------------------------

CursorState save_cursor() {
  const REGS r = bios_video(0x0300);
  // The BIOS returns the position from 0; adding 1 matches place_cursor, so saving and restoring
  // come back to the same cell.
  return {r.x.cx, r.h.dl + 1, r.h.dh + 1};
}

void restore_cursor(const CursorState& cursor) {
  set_cursor_shape(cursor.shape);
  place_cursor(cursor.column, cursor.row);
}

void set_cursor_shape(std::uint16_t shape) { bios_video(0x0100, 0, shape); }

void hide_cursor() { set_cursor_shape(0x2000); }

void show_edit_cursor() { set_cursor_shape(the_interface_mode == 7 ? 0x0B0C : 0x0607); }

// ---- Keyboard -----------------------------------------------------------

KeyPress read_key() {
  REGS r{};
  r.h.ah = 0x00;
  int86(0x16, &r, &r);
  return {r.h.al, r.h.ah};
}

bool key_waiting() {
  REGS r{};
  r.h.ah = 0x01;
  int86(0x16, &r, &r);
  // The BIOS sets the zero flag when the keyboard buffer is empty.
  return !(r.x.flags & FLAG_ZERO);
}

// ---- Menus --------------------------------------------------------------

namespace {

// Save buffers, one per level; each holds row 25, then the menu and its frame.
std::array<std::array<std::uint8_t, save_buffer_bytes>, save_levels> save_buffers;

constexpr std::size_t status_row_bytes = 2 * screen_columns;

// The frame round a menu's interior.
struct FrameRect {
  int left, top, right, bottom;
};
// The bounds include the border, so the frame is width + 2 columns by height + 2 rows, the same
// size that lay_out_menus checks against the buffer.
FrameRect frame_of(const Menu& menu) {
  return {menu.left - 1, menu.top - 1, menu.left + menu.width, menu.top + menu.height};
}

// Menu numbers start at 1, so slot 0 of the table is not a legal menu. The call name only serves
// the error text.
Menu& legal_menu(int number, std::string_view call) {
  if (number <= 0 || number > last_menu) fatal("Illegal " + std::string(call) + " call");
  return menus[static_cast<std::size_t>(number)];
}

void draw_item(const Menu& menu, int item) {
  const std::string_view text = menu.texts[static_cast<std::size_t>(item)];
  const int row = menu.top + item;
  fill_row(row, menu.left, menu.left + menu.width - 1, ' ', palette.item);
  // A disabled item gets no highlighted letter: with `first` at 0 the whole text falls to the
  // second write, in the plain item colour.
  const std::size_t first = menu.item_enabled(item) ? 1 : 0;
  write_text(menu.left + 1, row, text.substr(0, first), palette.first_letter);
  write_text(menu.left + 1 + static_cast<int>(first), row, text.substr(first), palette.item);
}

}  // namespace

// Must run once only: width and height are added to whatever the menu already holds, so a second
// run would make the menus grow again.
void lay_out_menus() {
  for (int number = 1; number <= last_menu; ++number) {
    Menu& menu = menus[static_cast<std::size_t>(number)];
    menu.count = 0;
    std::size_t widest = menu.texts[0].size();
    for (int item = 1; item <= menu_items; ++item) {
      const std::string_view text = menu.texts[static_cast<std::size_t>(item)];
      if (text.empty()) continue;
      // The count ends as the number of the last item that has a text, not as the number of texts
      // found.
      menu.count = item;
      widest = std::max(widest, text.size());
    }
    menu.enabled = 0;
    for (int item = 1; item <= menu.count; ++item) {
      // Item n is bit n, so bit 0 stays clear and three items give binary 1110.
      menu.enabled = static_cast<std::uint16_t>(menu.enabled | 1u << item);
      const std::string_view text = menu.texts[static_cast<std::size_t>(item)];
      // An item without a text gets NUL, which no key can match in use_menu, since a character of
      // 0 is handled there as an extended key.
      menu.hot_keys[static_cast<std::size_t>(item - 1)] = text.empty() ? '\0' : text[0];
    }
    menu.current = 1;
    // The 2 extra rows are the blank ones above the first item and below the last; the 2 extra
    // columns are the blanks either side of the widest text.
    menu.height += menu.count + 2;
    menu.width += static_cast<int>(widest) + 2;
    menu.value_column = menu.width;
    if (menu.top == 0) menu.top = 4;
    // Centring needs the final width, so it comes after the sums above. A width of 20 gives left
    // 30, with the frame in columns 29 to 50.
    if (menu.left == 0) menu.left = (screen_columns - menu.width) / 2;
    menu.save_buffer = nullptr;
    // Menus below level 2 keep no background, and erase_menu blanks their area instead. The size
    // test counts the framed menu plus the status row, two bytes a cell: 20 x 10 needs (22 x 12 +
    // 80) x 2 = 688 bytes. The level test keeps the index into save_buffers in range.
    if (menu.level >= 2) {
      if (((menu.width + 2) * (menu.height + 2) + screen_columns) * 2 > save_buffer_bytes || menu.level >= save_levels)
        fatal("Window buffer size too small (InitMenus)");
      menu.save_buffer = save_buffers[menu.level].data();
    }
  }
}

void show_help_line(int number) {
  const Menu& menu = menus[static_cast<std::size_t>(number)];
  if (menu.help.empty()) {
    fill_row(status_row, 1, screen_columns, ' ', normal_attribute);
    return;
  }
  fill_row(status_row, 1, screen_columns, ' ', palette.status);
  // Both layouts stop before the "ESC" at column 71: 60 characters centred run from column 11 to
  // 70, and a longer text is cut to 69 and runs from column 2 to 70.
  if (menu.help.size() <= 60)
    write_text(41 - static_cast<int>(menu.help.size()) / 2, status_row, menu.help, palette.status);
  else write_text(2, status_row, menu.help.substr(0, 69), palette.status);
  if (number != 1) {
    write_text(71, status_row, "ESC", palette.status_key);
    write_text(74, status_row, "-exit", palette.status);
  }
}

void show_menu(int number) {
  Menu& menu = legal_menu(number, "ShowMenu");
  const FrameRect frame = frame_of(menu);
  // The background must be read before anything is drawn, the help line included. Showing a menu
  // again before erasing it would save the menu itself as its background.
  if (menu.save_buffer) {
    const std::span<std::uint8_t> buffer(menu.save_buffer, save_buffer_bytes);
    // The status row takes the first 160 bytes and the framed area follows. erase_menu relies on
    // this same layout.
    read_cells(1, status_row, screen_columns, status_row, buffer.first(status_row_bytes));
    read_cells(frame.left, frame.top, frame.right, frame.bottom, buffer.subspan(status_row_bytes));
  }
  show_help_line(number);
  draw_frame(menu.left, menu.top, menu.width, menu.height, menu.texts[0]);
  for (int row = menu.top; row < menu.top + menu.height; ++row)
    fill_row(row, menu.left, menu.left + menu.width - 1, ' ', palette.item);
  for (int item = 1; item <= menu.count; ++item) draw_item(menu, item);
}

void erase_menu(int number) {
  const Menu& menu = legal_menu(number, "EraseMenu");
  const FrameRect frame = frame_of(menu);
  if (menu.save_buffer) {
    const std::span<const std::uint8_t> buffer(menu.save_buffer, save_buffer_bytes);
    write_cells(1, status_row, screen_columns, status_row, buffer.first(status_row_bytes));
    write_cells(frame.left, frame.top, frame.right, frame.bottom, buffer.subspan(status_row_bytes));
    return;
  }
  // With no saved background the framed area and the status row become blank in the normal
  // attribute, whatever was there before.
  for (int row = frame.top; row <= frame.bottom; ++row) fill_row(row, frame.left, frame.right, ' ', normal_attribute);
  fill_row(status_row, 1, screen_columns, ' ', normal_attribute);
}

// Only attributes are saved and changed, so text written into the row while the bar is up stays
// when the bar goes. The menu may not be wider than the 80 entries of `under_`.
KeptBar::KeptBar(int menu, int item) {
  const Menu& open = menus[static_cast<std::size_t>(menu)];
  left_ = open.left, row_ = open.top + item, width_ = open.width;
  for (int i = 0; i < width_; ++i) {
    under_[static_cast<std::size_t>(i)] = cell_attribute(left_ + i, row_);
    set_cell_attribute(left_ + i, row_, palette.bar);
  }
}

KeptBar::~KeptBar() {
  for (int i = 0; i < width_; ++i) set_cell_attribute(left_ + i, row_, under_[static_cast<std::size_t>(i)]);
}

// Expects the menu to be on the screen already, as it draws only the bar. The loop runs until
// `chosen` is no longer 0; moves change menu.current, which stays set for the next use of the
// menu.
int use_menu(int number) {
  Menu& menu = legal_menu(number, "UseMenu");
  const CursorState cursor = save_cursor();
  hide_cursor();
  int chosen = 0;
  while (chosen == 0) {
    const KeyPress key = [&] {
      // The bar lives just as long as the wait: it is removed when the lambda returns, before the
      // key can change menu.current, so the old row gets its colours back and the next round marks
      // the new one.
      const KeptBar bar(number, menu.current);
      return read_key();
    }();
    bool enter = false;
    if (key.extended()) {
      // The movement wraps round: with 5 items, up from item 1 goes to 5 and down from item 5 goes
      // to 1.
      if (key.scan == scan_code::up && menu.count > 0) menu.current = menu.current > 1 ? menu.current - 1 : menu.count;
      if (key.scan == scan_code::down && menu.count > 0)
        menu.current = menu.current < menu.count ? menu.current + 1 : 1;
      if (key.scan == scan_code::alt_x) {
        // Alt-X acts as Enter on the first item whose text starts with a capital Q, and does
        // nothing in a menu without one.
        const auto hit = std::find(menu.hot_keys.begin(), menu.hot_keys.begin() + menu.count, 'Q');
        if (hit != menu.hot_keys.begin() + menu.count) {
          menu.current = static_cast<int>(hit - menu.hot_keys.begin()) + 1;
          enter = true;
        }
      }
    } else if (key.ch == ctrl('E')) {
      if (menu.count > 0) menu.current = menu.current > 1 ? menu.current - 1 : menu.count;
    } else if (key.ch == ctrl('X')) {
      if (menu.count > 0) menu.current = menu.current < menu.count ? menu.current + 1 : 1;
    } else if (key.ch == esc_key) {
      chosen = menu_escaped;
    } else if (key.ch == enter_key) {
      enter = true;
    } else {
      const char letter = static_cast<char>(upper(key.ch));
      // A letter both moves to its item and chooses it. When several items start alike the first
      // is found, and the others are reached only with the movement keys.
      const auto hit = std::find_if(menu.hot_keys.begin(), menu.hot_keys.begin() + menu.count,
                                    [&](char hot) { return upper(static_cast<std::uint8_t>(hot)) == letter; });
      if (hit != menu.hot_keys.begin() + menu.count) {
        menu.current = static_cast<int>(hit - menu.hot_keys.begin()) + 1;
        enter = true;
      }
    }
    if (!enter) continue;
    if (menu.item_enabled(menu.current)) {
      chosen = menu.current;
    } else {
      // Puts the bar back over the refused item while the message waits for Esc. `chosen` is still
      // 0, so the menu then goes on reading keys.
      const KeptBar bar(number, menu.current);
      status_message("Wrong installation version: menu not available", true);
    }
  }
  restore_cursor(cursor);
  return chosen;
}

// ---- Status line --------------------------------------------------------

void status_message(std::string_view text, bool wait) {
  const CursorState cursor = save_cursor();
  const std::uint8_t attribute_before = text_attribute;
  const SavedCells row = save_cells(1, status_row, screen_columns, status_row);
  // An empty text clears the row in the normal attribute even with `wait` set; in that case no key
  // is awaited and nothing is restored.
  const std::uint8_t attribute = text.empty() ? normal_attribute : wait ? palette.waiting : palette.status;
  std::string shown(text.substr(0, 79));
  // The suffix is 14 characters long, so a text of up to 66 leaves it wholly visible; write_text
  // cuts the rest at column 80.
  if (wait && !text.empty()) shown += ".  Press <ESC>";
  fill_row(status_row, 1, screen_columns, ' ', attribute);
  write_text(1, status_row, shown, attribute);
  if (wait && !text.empty()) {
    hide_cursor();
    for (;;) {
      const KeyPress key = read_key();
      if (key.ch == esc_key || key.ch == ctrl_c) break;
    }
    // Only a message that waits gives the row back. Without `wait` it stays until something else
    // writes there.
    restore_cells(row);
  }
  text_attribute = attribute_before;
  restore_cursor(cursor);
}

void show_hints(std::span<const Hint> hints) {
  std::size_t length = 0;
  for (const Hint& hint : hints) length += hint.key.size() + hint.action.size() + 3;
  // The sum counts a gap of 3 after the last hint too, so one is taken off; no hints at all give
  // 0. The editor's two hints make 12 + 11 - 3 = 20, starting at column 41 - 10 = 31.
  length = length >= 3 ? length - 3 : 0;
  fill_row(status_row, 1, screen_columns, ' ', palette.status);
  int column = 41 - static_cast<int>(length) / 2;
  for (const Hint& hint : hints) {
    write_text(column, status_row, hint.key, palette.status_key);
    column += static_cast<int>(hint.key.size());
    write_text(column, status_row, hint.action, palette.status);
    column += static_cast<int>(hint.action.size()) + 3;
  }
}

std::uint8_t prompt_key(std::string_view prompt, std::string_view allowed) {
  const CursorState cursor = save_cursor();
  const std::uint8_t attribute_before = text_attribute;
  const SavedCells row = save_cells(1, status_row, screen_columns, status_row);
  // At 78 characters the cursor still has a cell on the screen, in column 79.
  prompt = prompt.substr(0, 78);
  fill_row(status_row, 1, screen_columns, ' ', palette.status);
  write_text(1, status_row, prompt, palette.status);
  show_edit_cursor();
  place_cursor(static_cast<int>(prompt.size()) + 1, status_row);
  std::uint8_t answer = 0;
  for (;;) {
    const KeyPress key = read_key();
    // The key is upper-cased but `allowed` is not, so its letters must be capitals. Esc gets no
    // special treatment: it ends the prompt only if it is listed.
    answer = key.extended() ? 255 : upper(key.ch);
    if (allowed.find(static_cast<char>(answer)) != std::string_view::npos) break;
  }
  restore_cells(row);
  restore_cursor(cursor);
  text_attribute = attribute_before;
  return answer;
}

// ---- Texts in slots -----------------------------------------------------

std::string slot_text(std::span<const std::uint8_t> slot, std::size_t max_length) {
  // With no NUL in the slot, find returns the end and the slot's size becomes the limit, so the
  // read never leaves the slot.
  const std::size_t length = std::min(
      static_cast<std::size_t>(std::find(slot.begin(), slot.end(), std::uint8_t{0}) - slot.begin()), max_length);
  return std::string(slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(length));
}

void store_slot_text(std::span<std::uint8_t> slot, std::string_view text) {
  // The zeros go in before the text is copied, so `text` must not be a view into this same slot.
  std::fill(slot.begin(), slot.end(), std::uint8_t{0});
  // For an empty slot, size() - 1 below would wrap round to a huge length. Otherwise one byte is
  // kept for the NUL: a slot of 8 holds 7 characters.
  if (slot.empty()) return;
  text = text.substr(0, slot.size() - 1);
  std::copy(text.begin(), text.end(), slot.begin());
}

// ---- The line editor ----------------------------------------------------

namespace {

// A line being edited: the text as it came, as it is now, the cursor, and
// whether no key has been pressed yet (the first character typed replaces
// the whole text).
struct Line {
  // Members are initialised in the order they are declared: `entry` copies `start` before `text`
  // moves it away, and `cursor` then takes the length from `text`. Reordering them would break
  // this.
  explicit Line(std::string start) : entry(start), text(std::move(start)), cursor(text.size()) {}
  const std::string entry;
  std::string text;
  std::size_t cursor;
  bool first_key = true;
};

// Edits `line` in a field of `visible` cells at `column`, `row` in
// `attribute` until Enter (returns true) or Esc (the text as it came).
bool edit_line(Line& line, std::size_t max_length, int column, int row, int visible, std::uint8_t attribute,
               bool upper_case) {
  // The editing state is worked on through references, so it outlives the call: number_prompt can
  // call again with the same line and go on where the user was.
  const std::string& entry = line.entry;
  std::string& text = line.text;
  std::size_t& cursor = line.cursor;
  bool& first_key = line.first_key;
  const CursorState cursor_before = save_cursor();
  show_edit_cursor();
  bool accepted = false;
  for (;;) {
    // Scrolls just enough to keep the cursor in the field, which needs at least one cell. With 60
    // visible, cursor 59 gives view 0 and cursor 60 gives view 1, with the cursor in the last cell
    // both times.
    const std::size_t view =
        cursor >= static_cast<std::size_t>(visible) ? cursor - static_cast<std::size_t>(visible) + 1 : 0;
    std::string shown = text.size() > view ? text.substr(view, static_cast<std::size_t>(visible)) : std::string();
    // The blanks wipe out characters left from a longer text in the previous round.
    shown.resize(static_cast<std::size_t>(visible), ' ');
    write_text(column, row, shown, attribute);
    place_cursor(column + static_cast<int>(cursor - view), row);
    const KeyPress key = read_key();
    const bool was_first = first_key;
    // Cleared by whatever key comes first, so moving the cursor before typing keeps the old text,
    // while typing straight away replaces it.
    first_key = false;
    if (key.extended()) {
      switch (key.scan) {
        case scan_code::home: cursor = 0; break;
        case scan_code::end: cursor = text.size(); break;
        case scan_code::left:
          if (cursor > 0) --cursor;
          break;
        case scan_code::right:
          if (cursor < text.size()) ++cursor;
          break;
        case scan_code::del:
          if (cursor < text.size()) text.erase(cursor, 1);
          break;
        default: break;
      }
      continue;
    }
    const std::uint8_t c = key.ch;
    if (c == enter_key) {
      accepted = true;
      break;
    }
    if (c == esc_key) {
      text = entry;
      break;
    }
    if (c == ctrl('A')) {
      cursor = 0;
    } else if (c == ctrl('F')) {
      cursor = text.size();
    } else if (c == ctrl('S')) {
      if (cursor > 0) --cursor;
    } else if (c == ctrl('D')) {
      if (cursor < text.size()) ++cursor;
    } else if (c == ctrl('G')) {
      if (cursor < text.size()) text.erase(cursor, 1);
    } else if (c == ctrl('H')) {
      if (cursor > 0) text.erase(--cursor, 1);
    } else if (c == ctrl('T')) {
      text.erase(cursor);
    } else if (c == ctrl('U') || c == ctrl('X') || c == ctrl('Y')) {
      text.clear();
      cursor = 0;
    } else if (c == ctrl('R')) {
      text = entry;
      cursor = text.size();
    } else if (c >= 32 && c <= 175) {
      if (was_first) {
        text.clear();
        cursor = 0;
      }
      // A full line ignores further characters; nothing is pushed out at the end.
      if (text.size() < max_length) {
        text.insert(cursor, 1, static_cast<char>(upper_case ? upper(c) : c));
        ++cursor;
      }
    }
  }
  restore_cursor(cursor_before);
  return accepted;
}

constexpr Hint editor_hints[] = {{"\x11\xD9", "-accept"}, {"ESC", "-exit"}};

}  // namespace

bool edit_string(std::span<std::uint8_t> slot, std::string_view title, int max_length, int row, bool upper_case,
                 bool& changed) {
  const std::size_t max = static_cast<std::size_t>(std::max(max_length, 0));
  Line line(slot_text(slot, max));
  const SavedCells status = save_cells(1, status_row, screen_columns, status_row);
  show_hints(editor_hints);
  // Covers rows row - 1 to row + 1 and columns 13 to 77, which takes in the whole frame drawn next
  // in columns 14 to 77.
  const SavedCells under = save_cells(13, row - 1, 77, row + 1);
  draw_frame(15, row, 62, 1, title);
  fill_row(row, 15, 76, ' ', palette.item);
  const bool accepted = edit_line(line, max, 15, row, 60, palette.item, upper_case);
  if (accepted) {
    // The flag is only ever set, never cleared, so one flag can collect the result of several
    // edits. The text is stored even when unchanged, which puts zeros behind it.
    if (line.text != line.entry) changed = true;
    store_slot_text(slot, line.text);
  }
  restore_cells(under);
  restore_cells(status);
  return accepted;
}

// ---- The number prompt --------------------------------------------------

NumberText named_number(std::string_view name) { return {"Specify new " + std::string(name) + " Size:  [", 6}; }
NumberText tab_size_number() { return {"Specify new tab size:  [", 2}; }
NumberText buffer_size_number() { return {"Specify new editor buffer size:  [", 5}; }

bool number_prompt(std::int32_t& value, std::int32_t low, std::int32_t high, const NumberText& text, bool& changed) {
  const CursorState cursor = save_cursor();
  const SavedCells status = save_cells(1, status_row, screen_columns, status_row);
  const std::string prompt =
      (text.before_bounds + std::to_string(low) + ".." + std::to_string(high) + "]   ").substr(0, 72);
  fill_row(status_row, 1, screen_columns, ' ', palette.status);
  write_text(1, status_row, prompt, palette.status);
  const int column = static_cast<int>(prompt.size()) + 1;
  // One cell more than the digits allowed leaves room for the cursor after the last one without
  // scrolling. The prompt is cut to 72 characters, so the field starts at column 73 at the latest
  // and has up to 8 cells there.
  const int visible = std::min(text.field_chars + 1, screen_columns - column + 1);
  Line line(std::to_string(value));
  const std::string& field = line.text;
  bool accepted = false;
  for (;;) {
    if (!edit_line(line, static_cast<std::size_t>(text.field_chars), column, status_row, visible, palette.bar, false))
      break;
    std::int32_t typed = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), typed);
    // from_chars stops at the first character that is not a digit, so "12a" leaves `end` short and
    // is refused; a number too big for 32 bits gives an error. A leading minus is ruled out, so
    // negative values cannot be entered.
    const bool whole_number =
        !field.empty() && field[0] != '-' && error == std::errc{} && end == field.data() + field.size();
    if (whole_number && typed >= low && typed <= high) {
      if (typed != value) changed = true;
      value = typed;
      accepted = true;
      break;
    }
    // The refused text stays in the field for correcting. As the first key has already been
    // pressed, new characters are now inserted instead of replacing it.
    beep();
  }
  restore_cells(status);
  restore_cursor(cursor);
  return accepted;
}

void beep() {
  // The tone goes on until nosound, so the delay between the two sets its length, and the program
  // stands still meanwhile.
  sound(220);
  delay(50);
  nosound();
}

}  // namespace zq
