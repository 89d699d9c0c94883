// Module SCREEN: what the installer shows. The colour roles in their three
// sets, text boxes, wrapped paragraphs, the status line, the Description
// box, message boxes, the menu engine that runs the description's menus,
// the field editors and the one-letter prompt. Everything is drawn through
// the window layer (window/window.h); a window error after drawing a box
// is the fatal "Window error" report.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "window/window.h"

struct InstallMenu;
struct Symbol;
struct SymNode;

// Colour roles; attribute() gives the role's attribute in the colour set.
enum ColourRole : int {
  role_background,
  role_menu,
  role_highlight,
  role_help,
  role_status,
  role_key,
  role_description,
  role_error,
};
// 0 monochrome, 1 colour, 2 black and white (chosen at start).
extern int colour_set;
std::uint8_t attribute(ColourRole role);

// The status line (row 25) and the Description box, while they are open
// (null otherwise; whoever starts the window layer again sets them null).
extern Window* status_window;
extern Window* description_window;

// The drive current when the installer started (upper case); a menu's
// default-drive item looks at it.
extern char start_drive;

// What a menu engine returns when an installation ran to its end; every
// open menu passes it up.
inline constexpr int menu_finished = 1;

// A paragraph broken into lines of `width` characters: at each newline,
// else at the last blank before the width, or cut hard at width - 2 when
// that blank is less than 20 characters into the line. Each line has one
// leading blank and is padded with blanks to the width.
std::vector<std::string> wrap_paragraph(std::string_view text, int width);
// The line right-aligned in a field of width/2 + (length+1)/2 characters,
// which centres it in `width`.
std::string centre_line(std::string_view line, int width);

// A framed box in `role` with one line on each row; an empty line is a
// horizontal rule. Width 0 is the longest line's; column 0 centres the box
// across the screen and row 0 down it.
Window* text_box(std::span<const std::string> lines, int column, int row, int width, ColourRole role = role_menu);
Window* text_box(std::initializer_list<std::string> lines, int column, int row, int width, ColourRole role = role_menu);
// A 3-row box on rows 13 to 15 with `text` on its middle row, as wide as
// the text and a blank on either side, centred, in `role` (the message
// boxes of questions and reports are role_error).
Window* message_box(std::string_view text, ColourRole role = role_error);
// A one-line input box `width` columns wide, frame included, centred
// across the screen at `row` (0 centres it down the screen too), with
// `title` in its frame when there is one; its inside is the field.
Window* input_box(int width, int row, std::string_view title = {});
// Closes a box and sets the pointer to null (null does nothing).
void close_box(Window*& box);
// A box that is closed on every way out of the block that opened it.
struct BoxShown {
  explicit BoxShown(Window* shown) : box(shown) {}
  ~BoxShown() { close_box(box); }
  BoxShown(const BoxShown&) = delete;
  BoxShown& operator=(const BoxShown&) = delete;
  Window* box;
};

// One entry of the status line: the key's name and the word after it.
struct StatusEntry {
  std::string_view key;
  std::string_view word;
};
// Opens the status line if it is not open, clears it and writes " KEY-Word"
// for each entry, two blanks between entries.
void show_status(std::initializer_list<StatusEntry> entries);
// Opens the status line if it is not open and clears it.
void clear_status();
// Adds one entry behind those on the status line.
void add_status(StatusEntry entry);

// Replaces the Description box by one showing `help` wrapped to 78
// columns, at row 18, titled " Description ".
void show_description(std::string_view help);
void close_description();

// The help box: `help` expanded and wrapped to 50 columns, centred, in the
// help role, with "Any Key-Continue" on the status line until a key is
// pressed. With `escape_goes_back` the status line has "ESC-Previous" too,
// and ESC unwinds once the box is closed.
void show_help(const SymNode* help, bool escape_goes_back);

// Runs one menu of the description until it is closed (returns 0) or an
// installation ran to its end (returns menu_finished).
int run_menu(const InstallMenu& menu);

// Edits `text` in place on row `row` from column `column` of `window`: a
// field `visible` characters wide, at most `max_length` characters. Returns
// the key that ended it: ENTER, Tab, Shift-Tab, Up, Down (trailing blanks
// removed) or ESC. Callers repeat it until ENTER or ESC. The field has a
// mark at either end (0x11: text hidden on the left, 0x10: on the right).
// While `prefilled`, the text is shown highlighted until the first key,
// and a printable first key replaces it.
int edit_line(Window* window, int row, int column, std::string& text, int visible, int max_length,
              bool prefilled = true);

// Edits a path symbol in a 42-wide box at `row` (0 centres it): ENTER
// stores the typed path, upper-cased and normalised, ESC keeps the value.
void edit_path(Symbol& symbol, int row);

// Asks `question` in a centred box with `letter` shown after it; a letter
// key replaces it, ENTER gives true with the letter, ESC gives false.
bool letter_prompt(std::string_view question, char& letter);
