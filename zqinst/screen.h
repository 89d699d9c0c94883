// The customiser's screen, menus and input: an 80 x 25 text screen written
// straight into video memory, the interface palette of the display kind,
// framed pop-up menus over saved backgrounds, the status line on row 25,
// the key prompt, the one-line text editor and the number prompt.
//
// Columns and rows count from 1. Texts of the customiser's own are string
// views of at most 255 characters; texts inside the IDE executable are
// NUL-terminated in fixed slots, and slot_text / store_slot_text convert.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zq {

constexpr int screen_columns = 80, screen_rows = 25;
constexpr int status_row = 25;

// The attributes of the interface, one set per display kind.
struct Palette {
  std::uint8_t first_letter;  // an item's first letter; hint keys on row 24
  std::uint8_t item;          // the rest of an item, a disabled item, values
  std::uint8_t bar;           // the current item
  std::uint8_t frame;
  std::uint8_t title;  // a frame's title
  std::uint8_t status;
  std::uint8_t status_key;                                                    // hint keys on the status line
  std::uint8_t waiting;                                                       // a message that waits for Esc
  std::uint8_t heading;                                                       // titles of the list screens
  std::uint8_t key_normal, key_spare, key_changed, key_edited, key_conflict;  // the command-key list
};
constexpr std::uint8_t normal_attribute = 0x07;
constexpr Palette colour_palette{0x74, 0x70, 0x0F, 0x70, 0x70, 0x70, 0x74, 0x4F, 0x70, 0x17, 0x17, 0x71, 0x47, 0x4F};
constexpr Palette black_and_white_palette{0x0F, 0x07, 0x70, 0x07, 0x0F, 0x0F, 0x70,
                                          0x70, 0x07, 0x0F, 0x0F, 0x07, 0x70, 0x8F};
constexpr Palette monochrome_palette{0x0F, 0x07, 0x70, 0x07, 0x0F, 0x0F, 0x70,
                                     0x70, 0x07, 0x0F, 0x0F, 0x07, 0x70, 0x01};

// The palette in force and the video memory's segment (B000h in mode 7).
extern Palette palette;
extern std::uint16_t video_segment;
// Chooses both for a normalised text mode: 2 black and white, 7
// monochrome, 3 (or any other) colour.
void select_interface(int mode);

// Code page 437 frame characters.
namespace frame_char {
constexpr std::uint8_t top_left = 0xDA, top_right = 0xBF, bottom_left = 0xC0, bottom_right = 0xD9;
constexpr std::uint8_t horizontal = 0xC4, vertical = 0xB3, left_junction = 0xC3, right_junction = 0xB4;
}  // namespace frame_char

// One cell of the screen and runs of them, in absolute columns and rows;
// what falls beyond column 80 is dropped.
void put_cell(int column, int row, std::uint8_t character, std::uint8_t attribute);
std::uint8_t cell_attribute(int column, int row);
void set_cell_attribute(int column, int row, std::uint8_t attribute);
void write_text(int column, int row, std::string_view text, std::uint8_t attribute);
// Columns `from` to `to` of a row filled with one character.
void fill_row(int row, int from, int to, std::uint8_t character, std::uint8_t attribute);
void clear_screen();

// The text window that write_at works in, and the current attribute.
struct TextWindow {
  int left = 1, top = 1, right = screen_columns, bottom = screen_rows;
};
extern TextWindow text_window;
extern std::uint8_t text_attribute;
void set_window(int left, int top, int right, int bottom);
void reset_window();  // the whole 80 x 25 screen
// Writes `text` at `column`, `row` of the text window, its first `first`
// characters in `first_attribute` and the rest in the current attribute,
// cut at the window's right edge.
void write_at(int column, int row, std::string_view text, std::size_t first, std::uint8_t first_attribute);

// A rectangle of cells saved from the screen, row by row.
struct SavedCells {
  int left = 0, top = 0, right = -1, bottom = -1;
  std::vector<std::uint8_t> cells;  // character and attribute of each
};
SavedCells save_cells(int left, int top, int right, int bottom);
void restore_cells(const SavedCells& saved);

// A frame of single lines round an interior of `width` x `height` cells
// whose top-left cell is `left`, `top`, in the palette's frame colour or
// in `attribute`; the title (with a blank either side) centred in the top
// border. The interior is left as it is.
void draw_frame(int left, int top, int width, int height, std::string_view title);
void draw_frame(int left, int top, int width, int height, std::string_view title, std::uint8_t attribute);

// The BIOS cursor: shape and place saved and put back, a shape set, hidden
// (start line 32), or shown as the editing cursor (lines 6 to 7, on
// monochrome 11 to 12).
struct CursorState {
  std::uint16_t shape = 0;
  int column = 1, row = 1;
};
CursorState save_cursor();
void restore_cursor(const CursorState& cursor);
void set_cursor_shape(std::uint16_t shape);
void hide_cursor();
void show_edit_cursor();

// One key press as the BIOS keyboard read gives it: the character (0 for
// an extended key) and the scan code.
struct KeyPress {
  std::uint8_t ch = 0, scan = 0;
  bool extended() const { return ch == 0; }
};
KeyPress read_key();
bool key_waiting();
namespace scan_code {
constexpr std::uint8_t esc = 0x01, backspace = 0x0E, enter = 0x1C, alt_x = 0x2D;
constexpr std::uint8_t f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E;
constexpr std::uint8_t home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D, end = 0x4F, down = 0x50,
                       pgdn = 0x51, ins = 0x52, del = 0x53;
}  // namespace scan_code
constexpr std::uint8_t ctrl(char letter) { return static_cast<std::uint8_t>(letter - '@'); }
constexpr std::uint8_t esc_key = 27, enter_key = 13, ctrl_c = 3;

// The menus of the tree (menus.h): lay them out once after the tree is
// built, then show, erase and use them by number. use_menu returns the
// chosen item or 27 for Esc.
constexpr int menu_escaped = 27;
void lay_out_menus();
void show_menu(int menu);
void erase_menu(int menu);
int use_menu(int menu);
// Row 25 as a menu shows it: its help line, and "ESC-exit" but in menu 1.
void show_help_line(int menu);
// The bar over an item of an open menu: while a menu waits for a key, and
// kept while a dialogue that belongs to the item runs (the snow test, the
// colour tour); the row's colours come back when it goes.
class KeptBar {
 public:
  KeptBar(int menu, int item);
  ~KeptBar();
  KeptBar(const KeptBar&) = delete;
  KeptBar& operator=(const KeptBar&) = delete;

 private:
  int left_, row_, width_;
  std::array<std::uint8_t, screen_columns> under_{};
};

// Row 25: a message, or with `wait` one that ends in ".  Press <ESC>" and
// stays until Esc or Ctrl-C, then row 25 is as it was. An empty text clears
// the row.
void status_message(std::string_view text, bool wait);
// Row 25 written with hints: each pair is a key (in the hint-key colour)
// and what it does, separated by three blanks, centred.
struct Hint {
  std::string_view key, action;
};
void show_hints(std::span<const Hint> hints);
// Asks on row 25 and reads keys until one of `allowed` (characters
// upper-cased, every extended key 255); row 25 and the cursor as before.
std::uint8_t prompt_key(std::string_view prompt, std::string_view allowed);

// The text of a NUL-terminated slot: up to its first NUL, at most
// `max_length` characters. store_slot_text fills the whole slot with
// zeros and copies the text in, cut so that a NUL always follows it.
std::string slot_text(std::span<const std::uint8_t> slot, std::size_t max_length);
void store_slot_text(std::span<std::uint8_t> slot, std::string_view text);

// The one-line editor in a framed box on `row` (the row of the text; the
// frame takes the rows above and below). Enter stores the text in the slot
// (zeros behind it) and sets `changed` when it differs; Esc leaves the slot
// alone. Returns whether Enter ended it.
bool edit_string(std::span<std::uint8_t> slot, std::string_view title, int max_length, int row, bool upper_case,
                 bool& changed);

// The number prompt on row 25: the text before the bounds and the width of
// the field. Enter takes only a whole decimal number within the bounds
// (otherwise it beeps and stays), sets `value` and `changed` when it
// differs; Esc keeps the value.
struct NumberText {
  std::string before_bounds;
  int field_chars;
};
NumberText named_number(std::string_view name);  // "Specify new " + name + " Size:  [", 6
NumberText tab_size_number();                    // "Specify new tab size:  [", 2
NumberText buffer_size_number();                 // "Specify new editor buffer size:  [", 5
bool number_prompt(std::int32_t& value, std::int32_t low, std::int32_t high, const NumberText& text, bool& changed);

// The speaker: 220 Hz for 50 ms.
void beep();

}  // namespace zq
