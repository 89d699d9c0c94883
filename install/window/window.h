// The installer's text window layer: overlapping windows on the text
// screen, each of which keeps what lies beneath it and gives it back when it
// closes, with a frame, a title, writing at a row and column in an
// attribute, the cursor, a display query and the code of the last error.
// Screen places are 1-based columns 1-80 and rows 1-25; a window's own rows
// and columns are 1-based inside its frame (a window without a frame has
// its whole area inside).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Window;

// Frames: none (the window's whole area is inside), 0 six blanks, 1 single
// lines, 2 double lines.
enum FrameStyle : int { frame_none = -1, frame_blank = 0, frame_single = 1, frame_double = 2 };

// Error codes (win_error): 0 none.
enum WindowError : int {
  win_ok = 0,
  win_not_ready = 1,     // the layer is not initialised
  win_no_save_area = 2,  // the save area cannot hold what a new window covers
  win_bad_place = 3,     // corners outside the screen or crossed, or a write outside the window
  win_bad_window = 4,    // a window that is not open
};

// The save area that win_init gives unless told: room for every box the
// installer opens at once. The small one is enough for a message box.
inline constexpr std::size_t win_default_save_area = 32000;
inline constexpr std::size_t win_small_save_area = 2000;

// Starts the layer on the screen as it is now (text mode 80x25, video
// memory at B800h, or B000h in mode 7), with a save area of `save_bytes`
// for what windows cover. Returns the error code (0: ready).
int win_init(std::size_t save_bytes = win_default_save_area);
// Closes every window, giving the screen back as win_init found it, and the
// cursor as it was.
void win_shutdown();

// What kind of display this is. `colour` is 0 on a monochrome display and
// 1 on a colour one; `display_class` is 0 for a monochrome adapter, 1 for a
// colour adapter in a colour mode and 2 for a colour adapter in a black and
// white mode (`subtype` 16 for 40 columns, 32 for 80 columns; else 0).
struct DisplayInfo {
  std::uint8_t colour;
  std::uint8_t display_class;
  std::uint8_t subtype;
};
DisplayInfo win_query_display();

// Opens a window with the outer corners left, top, right, bottom (frame
// included), the frame style and the attribute of its frame and its
// inside. What it covers is kept and the window is drawn on top, cleared,
// and selected. Gives null (and sets the error) when it cannot.
Window* win_open(int left, int top, int right, int bottom, int frame, std::uint8_t attribute);
// Takes the window off the screen, putting back what it covered. A window
// that is not open (null, closed, or from before the last win_init) is let
// be: boxes close on every way out, also after a report started the layer
// again.
void win_close(Window* window);
// The window that win_puts writes to.
void win_select(Window* window);
Window* win_selected();
// Fills the inside with blanks in the window's attribute; the cursor goes home.
void win_clear(Window* window);
// Brings the window above every other and draws it.
void win_show(Window* window);
// Writes `text` at the window's row and column in `attribute`; what passes
// the right edge of the inside is cut off.
void win_write(Window* window, int row, int column, std::string_view text, std::uint8_t attribute);
// Writes at the selected window's cursor, which moves on behind the text.
void win_puts(std::string_view text, std::uint8_t attribute);
// Puts `title` centred into the window's top frame (the top row of a window
// without a frame), in the frame's attribute.
void win_title(Window* window, std::string_view title);
// The window's inside, in columns and rows.
int win_width(const Window* window);
int win_height(const Window* window);

// The hardware cursor: shown or hidden, and placed at the window's row and
// column (the selected window's cursor follows).
void win_cursor(bool visible);
void win_cursor_at(Window* window, int row, int column);

// The code of the last error since it was cleared (0: none).
int win_error();
// Gives the last error code and clears it.
int win_take_error();
