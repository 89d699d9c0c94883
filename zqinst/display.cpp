// The display mode dialogue with its snow test, and the window split.
#include "display.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "area.h"
#include "dos.h"
#include "menus.h"
#include "screen.h"

namespace zq {

namespace {

// Runs the two dialogues that edit one-byte interface settings: display_mode_menu changes codes 6
// and 7, resize_windows changes code 5. Both read through stored_byte and write through
// store_byte, which raises the caller's modified flag when the value differs. Each saves and hides
// the cursor on entry and restores it on leaving. The mode dialogue goes from menu 27 through the
// snow test to menu 28, and Esc in menu 28 leads back to menu 27 with the chosen mode already
// stored.
constexpr int mode_menu = 27, snow_menu = 28;
constexpr int monochrome_mode = 7;
constexpr std::uint16_t screen_bytes = 4000;

const std::string_view snow_question =
    "Conducting video test. Is your screen \"snowy\" now?  Press any key to answer...";

// A one-byte interface value: stored when it differs, which sets `modified`.
void store_byte(int code, std::uint8_t value, bool& modified) {
  const std::span<std::uint8_t> block = iface_block(code);
  // An empty block is skipped without touching modified. The flag is only raised here, never
  // cleared, so one flag can gather the changes of several calls.
  if (block.empty()) return;
  if (block[0] != value) modified = true;
  block[0] = value;
}
std::uint8_t stored_byte(int code) {
  const std::span<std::uint8_t> block = iface_block(code);
  // A missing block reads as 0, which item_of_mode turns into item 1 and resize_windows clamps to
  // row 7.
  return block.empty() ? 0 : block[0];
}

// The snow test: the question on row 25 with its tail blinking, the loop
// over video memory until a key, which is read and dropped.
void snow_test() {
  status_message(snow_question, false);
  // The index counts from 0 and columns from 1: the question mark is at index 49, column 50 of a
  // text starting in column 1, so blinking begins at column 51.
  const int first_blinking = static_cast<int>(snow_question.find('?')) + 2;
  for (int column = first_blinking; column <= screen_columns; ++column)
    set_cell_attribute(column, status_row, static_cast<std::uint8_t>(cell_attribute(column, status_row) | 0x80));
  snow_test_loop();
  // The loop returns with the key still waiting, so without this read it would be left for menu 28
  // to take as input.
  read_key();
  show_help_line(mode_menu);
}

int item_of_mode(std::uint8_t mode) {
  // The first match wins: mode 2 is stored by items 3 and 4, so it comes back as item 3. A value
  // not in the table gives item 1.
  const auto* found = std::find(std::begin(display_modes), std::end(display_modes), mode);
  return found == std::end(display_modes) ? 1 : static_cast<int>(found - std::begin(display_modes)) + 1;
}

// --- The window split ---------------------------------------------------------

constexpr int frame_left = 1, frame_right = screen_columns;

void draw_split_line(int row) {
  put_cell(frame_left, row, frame_char::left_junction, palette.frame);
  fill_row(row, frame_left + 1, frame_right - 1, frame_char::horizontal, palette.frame);
  put_cell(frame_right, row, frame_char::right_junction, palette.frame);
  const std::string_view title = " Message ";
  write_text(1 + (screen_columns - static_cast<int>(title.size())) / 2, row, title, palette.title);
}

void draw_frame_side(int row) {
  put_cell(frame_left, row, frame_char::vertical, palette.frame);
  fill_row(row, frame_left + 1, frame_right - 1, ' ', normal_attribute);
  put_cell(frame_right, row, frame_char::vertical, palette.frame);
}

}  // namespace

void snow_test_loop() {
  for (;;) {
    for (std::uint16_t offset = 0; offset < screen_bytes; offset = static_cast<std::uint16_t>(offset + 2)) {
      // Writing back the word just read leaves the picture as it was, while the constant access to
      // video memory brings out snow on an adapter prone to it.
      poke(video_segment, offset, peek(video_segment, offset));
      if (key_waiting()) return;
    }
  }
}

void display_mode_menu(bool& modified) {
  constexpr int mode_code = 6, snow_code = 7;
  Menu& snow_choices = menus[snow_menu];
  const CursorState cursor = save_cursor();
  hide_cursor();
  show_menu(mode_menu);
  for (;;) {
    menus[mode_menu].current = item_of_mode(stored_byte(mode_code));
    const int item = use_menu(mode_menu);
    if (item == menu_escaped) break;
    const std::uint8_t mode = display_modes[item - 1];
    store_byte(mode_code, mode, modified);
    if (mode == monochrome_mode) {
      store_byte(snow_code, 0, modified);
      break;
    }
    int answer = menu_escaped;
    {
      const KeptBar chosen(mode_menu, item);
      const auto* snow_item = std::find(std::begin(snow_values), std::end(snow_values), stored_byte(snow_code));
      if (snow_item != std::end(snow_values))
        snow_choices.current = static_cast<int>(snow_item - std::begin(snow_values)) + 1;
      snow_test();
      show_menu(snow_menu);
      answer = use_menu(snow_menu);
      erase_menu(snow_menu);
    }
    if (answer == menu_escaped) continue;
    store_byte(snow_code, snow_values[answer - 1], modified);
    break;
  }
  erase_menu(mode_menu);
  restore_cursor(cursor);
}

void resize_windows(bool& modified) {
  constexpr int split_code = 5;
  const CursorState cursor = save_cursor();
  hide_cursor();
  clear_screen();
  draw_frame(frame_left + 1, 2, frame_right - frame_left - 1, 22, "Edit");
  const Hint hints[] = {
      {hint_glyph::up_down, "-resize windows"}, {hint_glyph::enter, "-accept edit"}, {"ESC", "-exit"}};
  show_hints(hints);
  // A stored value outside 8 to 23 starts the line at the nearer bound.
  int row = std::clamp(static_cast<int>(stored_byte(split_code)) - 1, split_top_row, split_bottom_row);
  draw_split_line(row);
  for (;;) {
    const KeyPress key = read_key();
    const bool up = key.extended() ? key.scan == scan_code::up : key.ch == ctrl('E');
    const bool down = key.extended() ? key.scan == scan_code::down : key.ch == ctrl('X');
    if ((up && row > split_top_row) || (down && row < split_bottom_row)) {
      // The old row must become plain frame again before row changes, or a second split line would
      // stay on the screen.
      draw_frame_side(row);
      row += up ? -1 : 1;
      draw_split_line(row);
    } else if (key.ch == enter_key) {
      // The setting is the border row plus one, so rows 7 to 22 are stored as 8 to 23.
      store_byte(split_code, static_cast<std::uint8_t>(row + 1), modified);
      break;
    } else if (key.ch == esc_key || key.ch == ctrl_c) {
      break;
    }
  }
  clear_screen();
  restore_cursor(cursor);
}

}  // namespace zq
