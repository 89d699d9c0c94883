// The window layer on the PC's text video memory. The layer keeps the
// screen as win_init found it and every open window's cells, in the order
// they lie on each other; what a cell of the screen shows is the topmost
// window's cell there, or what was there before. Closing any window thus
// gives back exactly what lay beneath it, whichever windows are above it.
#include "window/window.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "dos.h"

namespace {

// Each drawing call changes cells in a window's own buffer first and then has redraw build the
// affected rectangle from the stack of windows and copy it to video memory, so nothing is ever
// read back from the screen after win_init. Windows, selection, save budget and last error sit in
// one shared layer object. win_init must come first, since opening or drawing on a layer that is
// not ready only sets an error. win_open puts a window on top and selects it, win_show raises one,
// and win_close or win_shutdown ends its life, after which its pointer must not be used.
constexpr int screen_columns = 80, screen_rows = 25;

// Frames: corners top-left, top-right, bottom-left, bottom-right, then the
// horizontal and the vertical line.
constexpr std::array<std::array<std::uint8_t, 6>, 3> frames = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
}};

// A cell as video memory holds it: the character, then the attribute.
struct Cell {
  std::uint8_t ch = ' ', attr = 7;
};

}  // namespace

// Corners are screen coordinates and include the frame, while the cursor is counted from 1 inside
// the frame; border() converts between the two.
struct Window {
  int left, top, right, bottom;  // outer corners on the screen, 1-based
  int frame;
  std::uint8_t attribute;
  std::vector<Cell> cells;  // the whole outer area, row by row
  int cursor_row = 1, cursor_column = 1;
  int border() const { return frame == frame_none ? 0 : 1; }
  int columns() const { return right - left + 1; }
  // Takes screen coordinates, not window ones, and does no range check, so callers stay within the
  // corners. With left 10 and 20 columns, x 12 on the second row is cell 20 + 2 = 22.
  Cell& at(int x, int y) { return cells[static_cast<std::size_t>((y - top) * columns() + (x - left))]; }
  bool covers(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

namespace {

struct Layer {
  bool ready = false;
  std::uint16_t video_segment = 0xB800;
  std::array<Cell, screen_columns * screen_rows> beneath{};  // the screen at win_init
  std::vector<std::unique_ptr<Window>> windows;              // bottom first
  // Null when nothing has been opened or the selected window was closed; win_puts then reports
  // win_bad_window.
  Window* selected = nullptr;
  // The budget given to win_init and the bytes charged against it by open windows, two per cell of
  // their outer area.
  std::size_t save_bytes = 0, saved_bytes = 0;
  // Keeps the last failure until win_take_error; calls that succeed do not reset it.
  int error = win_ok;
  std::uint16_t start_cursor_shape = 0x0607, start_cursor_place = 0;
  std::uint16_t visible_cursor_shape = 0x0607;
};
Layer layer;

// Screen places count from 1, cells from 0: (1, 1) is 0 and (80, 25) is 24 * 80 + 79 = 1999. Video
// memory offsets are twice this.
std::size_t cell_offset(int x, int y) { return static_cast<std::size_t>((y - 1) * screen_columns + (x - 1)); }

// The window's place in the stack of open windows, or the end.
auto place_of(const Window* window) {
  return std::find_if(layer.windows.begin(), layer.windows.end(),
                      [window](const std::unique_ptr<Window>& w) { return w.get() == window; });
}

// Compares addresses only and never looks into the window, so the pointer of a closed window can
// be turned down here.
bool open(const Window* window) { return window && place_of(window) != layer.windows.end(); }

// The window must be open on a ready layer; otherwise the error is set.
bool usable(const Window* window) {
  // Tested first because after win_shutdown the list is empty too, and the caller should hear
  // win_not_ready rather than win_bad_window.
  if (!layer.ready) {
    layer.error = win_not_ready;
    return false;
  }
  if (!open(window)) {
    layer.error = win_bad_window;
    return false;
  }
  return true;
}

// What the screen shows at a cell: the topmost window's cell there.
Cell shown(int x, int y) {
  // Searches from the back, where the topmost window is.
  for (auto w = layer.windows.rbegin(); w != layer.windows.rend(); ++w)
    if ((*w)->covers(x, y)) return (*w)->at(x, y);
  return layer.beneath[cell_offset(x, y)];
}

// Puts the cells of a rectangle on the screen, a row at a time.
void redraw(int left, int top, int right, int bottom) {
  // Clipping keeps a row within the 160-byte buffer and its offset within the screen; a rectangle
  // left empty by it writes nothing.
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, screen_columns);
  bottom = std::min(bottom, screen_rows);
  std::array<std::uint8_t, screen_columns * 2> row{};
  for (int y = top; y <= bottom; ++y) {
    std::size_t n = 0;
    for (int x = left; x <= right; ++x) {
      const Cell c = shown(x, y);
      row[n++] = c.ch;
      row[n++] = c.attr;
    }
    if (n > 0) far_write(layer.video_segment, static_cast<std::uint16_t>(cell_offset(left, y) * 2), row.data(), n);
  }
}

void redraw(const Window& w) { redraw(w.left, w.top, w.right, w.bottom); }

void draw_frame(Window& w) {
  if (w.frame == frame_none) return;
  const auto& f = frames[static_cast<std::size_t>(w.frame)];
  // The lines stop short of the corners, which are set separately below.
  for (int x = w.left + 1; x < w.right; ++x) w.at(x, w.top) = w.at(x, w.bottom) = {f[4], w.attribute};
  for (int y = w.top + 1; y < w.bottom; ++y) w.at(w.left, y) = w.at(w.right, y) = {f[5], w.attribute};
  w.at(w.left, w.top) = {f[0], w.attribute};
  w.at(w.right, w.top) = {f[1], w.attribute};
  w.at(w.left, w.bottom) = {f[2], w.attribute};
  w.at(w.right, w.bottom) = {f[3], w.attribute};
}

void fill_inside(Window& w) {
  // Leaves the border cells alone, so win_clear keeps the frame and a title written into it.
  const int b = w.border();
  for (int y = w.top + b; y <= w.bottom - b; ++y)
    for (int x = w.left + b; x <= w.right - b; ++x) w.at(x, y) = {' ', w.attribute};
}

// Writes into a window's cells at its own row and column; gives the column
// behind the text, or 0 when the place is outside the inside.
int put(Window& w, int row, int column, std::string_view text, std::uint8_t attr) {
  if (row < 1 || row > win_height(&w) || column < 1 || column > win_width(&w)) {
    layer.error = win_bad_place;
    return 0;
  }
  const int b = w.border();
  const int y = w.top + b + row - 1;
  const int first = w.left + b + column - 1;
  // Text past the inside is cut, yet the returned column counts all of it: 5 characters at column
  // 8 of a 10-wide inside fill columns 8 to 10 and return 13. Empty text gives last < first, so
  // nothing is drawn and the column comes back unchanged.
  const int last = std::min<int>(first + static_cast<int>(text.size()) - 1, w.right - b);
  for (int x = first; x <= last; ++x)
    w.at(x, y) = {static_cast<std::uint8_t>(text[static_cast<std::size_t>(x - first)]), attr};
  if (last >= first) redraw(first, y, last, y);
  return column + static_cast<int>(text.size());
}

void place_cursor(const Window& w, int row, int column) {
  const int b = w.border();
  const int x = std::clamp(w.left + b + column - 1, 1, screen_columns);
  const int y = std::clamp(w.top + b + row - 1, 1, screen_rows);
  // BIOS function 2 takes the row in the high byte and the column in the low one, both from 0: row
  // 25, column 1 is 0x1800.
  bios_video(0x0200, 0, 0, static_cast<std::uint16_t>(((y - 1) << 8) | (x - 1)));
}

}  // namespace

int win_init(std::size_t save_bytes) {
  // The old windows must come off the screen before it is read below, or they would become part of
  // what lies beneath.
  if (layer.ready) win_shutdown();
  const REGS mode = bios_video(0x0F00);
  // Mode 7 is the monochrome text mode, whose memory is at B000; the colour text modes use B800.
  layer.video_segment = mode.h.al == 7 ? 0xB000 : 0xB800;
  const REGS cursor = bios_video(0x0300);
  layer.start_cursor_shape = cursor.x.cx;
  layer.start_cursor_place = cursor.x.dx;
  // Bit 5 of the start line means the cursor is hidden. A usual underline shape for the mode is
  // then taken instead, so that win_cursor(true) really shows one.
  layer.visible_cursor_shape = (cursor.h.ch & 0x20) ? (mode.h.al == 7 ? 0x0B0C : 0x0607) : cursor.x.cx;
  std::array<std::uint8_t, screen_columns * screen_rows * 2> screen{};
  far_read(layer.video_segment, 0, screen.data(), screen.size());
  for (std::size_t i = 0; i < layer.beneath.size(); ++i) layer.beneath[i] = {screen[2 * i], screen[2 * i + 1]};
  layer.save_bytes = save_bytes;
  layer.saved_bytes = 0;
  layer.selected = nullptr;
  layer.ready = true;
  return win_ok;
}

void win_shutdown() {
  if (!layer.ready) return;
  // With no windows left, the redraw below finds only the cells kept from win_init. This destroys
  // every window, so pointers still held by callers are dead.
  layer.windows.clear();
  layer.selected = nullptr;
  layer.saved_bytes = 0;
  redraw(1, 1, screen_columns, screen_rows);
  bios_video(0x0100, 0, layer.start_cursor_shape);
  bios_video(0x0200, 0, 0, layer.start_cursor_place);
  layer.ready = false;
}

// Asks the BIOS only and does not touch the layer, so it works before win_init.
DisplayInfo win_query_display() {
  const REGS mode = bios_video(0x0F00);
  bool monochrome = mode.h.al == 7;
  const REGS combination = bios_video(0x1A00);
  // The BIOS echoes 0x1A in AL when it knows the display combination call; its answer then
  // overrides the guess from the mode. Otherwise the EGA call is tried, which leaves BL at 0x10
  // when there is no EGA.
  if (combination.h.al == 0x1A) {
    const std::uint8_t code = combination.h.bl;
    monochrome = code == 1 || code == 5 || code == 7 || code == 0x0B;
  } else {
    const REGS ega = bios_video(0x1200, 0x0010);
    if (ega.h.bl != 0x10) monochrome = ega.h.bh == 1;
  }
  if (monochrome) return {0, 0, 0};
  if (mode.h.al == 0) return {1, 2, 16};
  if (mode.h.al == 2) return {1, 2, 32};
  return {1, 1, 0};
}

Window* win_open(int left, int top, int right, int bottom, int frame, std::uint8_t attribute) {
  if (!layer.ready) {
    layer.error = win_not_ready;
    return nullptr;
  }
  const bool framed = frame != frame_none;
  // A framed window needs at least 2 by 2 cells for its corners; such a window has no inside, and
  // every write to it fails with win_bad_place.
  if (left < 1 || top < 1 || right > screen_columns || bottom > screen_rows || frame < frame_none ||
      frame > frame_double || right - left < (framed ? 1 : 0) || bottom - top < (framed ? 1 : 0)) {
    layer.error = win_bad_place;
    return nullptr;
  }
  const std::size_t bytes = static_cast<std::size_t>((right - left + 1) * (bottom - top + 1)) * 2;
  // All refusals come before anything is changed. A full-screen window costs 80 * 25 * 2 = 4000
  // bytes.
  if (layer.saved_bytes + bytes > layer.save_bytes) {
    layer.error = win_no_save_area;
    return nullptr;
  }
  auto window = std::make_unique<Window>(Window{left, top, right, bottom, frame, attribute, {}});
  window->cells.resize(bytes / 2);
  draw_frame(*window);
  fill_inside(*window);
  layer.saved_bytes += bytes;
  Window* w = window.get();
  layer.windows.push_back(std::move(window));
  layer.selected = w;
  redraw(*w);
  return w;
}

void win_close(Window* window) {
  if (!layer.ready || !open(window)) return;
  // Copied because the erase destroys the window, while its size and corners are still needed to
  // return the bytes and redraw the area.
  const Window area = *window;
  layer.saved_bytes -= area.cells.size() * 2;
  if (layer.selected == window) layer.selected = nullptr;
  layer.windows.erase(place_of(window));
  redraw(area);
}

void win_select(Window* window) {
  // Selecting does not raise the window; win_show raises it without selecting it.
  if (usable(window)) layer.selected = window;
}

Window* win_selected() { return layer.selected; }

void win_clear(Window* window) {
  if (!usable(window)) return;
  fill_inside(*window);
  window->cursor_row = window->cursor_column = 1;
  redraw(*window);
}

void win_show(Window* window) {
  if (!usable(window)) return;
  const auto found = place_of(window);
  // Moves the window to the end and keeps the order of the others: A, B, C with A shown becomes B,
  // C, A.
  std::rotate(found, found + 1, layer.windows.end());
  redraw(*window);
}

void win_write(Window* window, int row, int column, std::string_view text, std::uint8_t attribute) {
  // Works on any open window, selected or not, and leaves its cursor where it was.
  if (usable(window)) put(*window, row, column, text, attribute);
}

void win_puts(std::string_view text, std::uint8_t attribute) {
  Window* w = layer.selected;
  if (!usable(w)) return;
  const int next = put(*w, w->cursor_row, w->cursor_column, text, attribute);
  if (next == 0) return;
  // Text that reaches the right edge leaves the cursor on the last column, so the next win_puts
  // starts by overwriting that cell; there is no wrapping.
  w->cursor_column = std::min(next, win_width(w));
  place_cursor(*w, w->cursor_row, w->cursor_column);
}

void win_title(Window* window, std::string_view title) {
  if (!usable(window)) return;
  Window& w = *window;
  const int room = w.columns() - 2 * w.border();
  const std::string_view shown_title = title.substr(0, static_cast<std::size_t>(std::max(room, 0)));
  // Centres over the outer width: 13 characters in a window with left 10 and 20 columns start at
  // 10 + 7 / 2 = 13.
  const int first = w.left + (w.columns() - static_cast<int>(shown_title.size())) / 2;
  for (std::size_t i = 0; i < shown_title.size(); ++i)
    w.at(first + static_cast<int>(i), w.top) = {static_cast<std::uint8_t>(shown_title[i]), w.attribute};
  redraw(w.left, w.top, w.right, w.top);
}

int win_width(const Window* window) { return window ? window->columns() - 2 * window->border() : 0; }
int win_height(const Window* window) { return window ? window->bottom - window->top + 1 - 2 * window->border() : 0; }

// A start line with bit 5 set, as in 0x2000, hides the cursor.
void win_cursor(bool visible) { bios_video(0x0100, 0, visible ? layer.visible_cursor_shape : 0x2000); }

void win_cursor_at(Window* window, int row, int column) {
  if (!usable(window)) return;
  // Checked before storing, so a refused place leaves the window's old cursor valid for win_puts.
  if (row < 1 || row > win_height(window) || column < 1 || column > win_width(window)) {
    layer.error = win_bad_place;
    return;
  }
  window->cursor_row = row;
  window->cursor_column = column;
  place_cursor(*window, row, column);
}

int win_error() { return layer.error; }

int win_take_error() {
  const int error = layer.error;
  layer.error = win_ok;
  return error;
}
