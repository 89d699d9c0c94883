// Module SCREEN: the boxes, the status line, the Description box, the menu
// engine with its actions, the field editors and the one-letter prompt.
#include "screen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "copy.h"
#include "description.h"
#include "questions.h"
#include "getkey.h"
#include "symstr.h"
#include "verdir.h"

// Draws the installer's boxes and status line in text windows, runs nested menus and edits the
// values of symbols. run_menu draws a menu, rebuilds the key table, waits for a bound key and
// calls its handler, which moves the highlight, edits a symbol, shows help, opens a sub-menu or
// runs a plan. A handler's result travels back up: menu_finished closes the menus on the way, 0
// keeps the loop going. Unwindings take the same way up, with a recovery point at each level
// closing that level's box. The levels share one key table, one status line and one Description
// box, so run_menu sets these up anew on each turn.
int colour_set = 1;
Window* status_window = nullptr;
Window* description_window = nullptr;
char start_drive = 'C';

namespace {

// The attribute of each role in colour sets 0 (monochrome), 1 (colour) and
// 2 (black and white), in the order of ColourRole.
constexpr std::array<std::array<std::uint8_t, 3>, 8> role_attributes = {{
    {7, 1, 7},       // background
    {7, 112, 7},     // menu
    {112, 15, 112},  // highlight
    {15, 31, 15},    // help
    {7, 112, 7},     // status
    {15, 116, 15},   // key
    {7, 23, 7},      // description
    {15, 79, 15},    // error
}};

constexpr char horizontal_line = static_cast<char>(0xC4);
constexpr char hidden_left = 0x11, hidden_right = 0x10;

// A window error after drawing is fatal.
void check_window(int line) {
  // The line comes from the caller, because FATAL would put this line's own number in the report.
  if (win_error() != win_ok) fatal_report(fatal_window, module_screen, line);
}

// Lengthens but never cuts: a text already wider than the width comes back as it is.
std::string padded(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// The cursor is shown while a field is edited.
struct ShownCursor {
  // Tied to a scope so that the cursor is hidden again when a key read inside the editor unwinds.
  ShownCursor() { win_cursor(true); }
  ~ShownCursor() { win_cursor(false); }
  ShownCursor(const ShownCursor&) = delete;
  ShownCursor& operator=(const ShownCursor&) = delete;
};

// The status line's next free column.
int status_column = 1;

void open_status() {
  if (!status_window) {
    status_window = win_open(1, 25, 80, 25, frame_none, attribute(role_status));
    check_window(__LINE__);
  }
}

}  // namespace

std::uint8_t attribute(ColourRole role) {
  return role_attributes[static_cast<std::size_t>(role)][static_cast<std::size_t>(std::clamp(colour_set, 0, 2))];
}

// Splits at newlines first, then cuts each piece that is too long. For width 50 the room is 48
// characters, and the search for a blank starts at index 48, so a line may fill the room exactly
// with its blank just behind it. That blank is dropped.
std::vector<std::string> wrap_paragraph(std::string_view text, int width) {
  // A line holds at most width - 2 characters of the text: one blank goes
  // in front and at least one behind.
  const std::size_t room = static_cast<std::size_t>(std::max(width - 2, 1));
  constexpr std::size_t shortest_break = 20;
  std::vector<std::string> lines;
  const auto add = [&](std::string_view piece) { lines.push_back(padded(" " + std::string(piece), width)); };
  for (;;) {
    const std::size_t newline = text.find('\n');
    std::string_view rest = text.substr(0, newline);
    while (rest.size() > room) {
      const std::size_t blank = rest.rfind(' ', room);
      // A blank before index 20 would leave a very short line, so the text is cut at the full room
      // instead and no character is dropped. When the room is below 20, this is always the case.
      if (blank == std::string_view::npos || blank < shortest_break) {
        add(rest.substr(0, room));
        rest.remove_prefix(room);
      } else {
        add(rest.substr(0, blank));
        rest.remove_prefix(blank + 1);
      }
    }
    // Also adds the empty piece between two newlines. It comes out as a line of blanks, not as an
    // empty string, so text_box does not draw it as a horizontal line.
    add(rest);
    if (newline == std::string_view::npos) return lines;
    text.remove_prefix(newline + 1);
  }
}

// Pads on the left only. For width 80 and a line of 10 characters the line ends at column 40 + 5 =
// 45, so 35 blanks go in front; a line too long for its field gets none.
std::string centre_line(std::string_view line, int width) {
  const std::size_t field = static_cast<std::size_t>(std::max(width / 2 + (static_cast<int>(line.size()) + 1) / 2, 0));
  std::string centred(field > line.size() ? field - line.size() : 0, ' ');
  return centred.append(line);
}

// Zero means "work it out": width from the longest line, column and row from the screen's centre.
// Three lines of at most 20 characters give column 30 and row 12 - 1 = 11, and with the frame the
// window spans columns 30 to 51 and rows 11 to 15. An empty string is drawn as a horizontal line
// across the box.
Window* text_box(std::span<const std::string> lines, int column, int row, int width, ColourRole role) {
  if (width == 0)
    for (const std::string& line : lines) width = std::max(width, static_cast<int>(line.size()));
  const int count = static_cast<int>(lines.size());
  if (column == 0) column = 40 - width / 2;
  if (row == 0) row = 12 - count / 2;
  Window* box = win_open(column, row, column + width + 1, row + count + 1, frame_single, attribute(role));
  check_window(__LINE__);
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    win_write(box, i + 1, 1, line.empty() ? std::string(static_cast<std::size_t>(width), horizontal_line) : line,
              attribute(role));
  }
  check_window(__LINE__);
  return box;
}

Window* text_box(std::initializer_list<std::string> lines, int column, int row, int width, ColourRole role) {
  return text_box(std::span<const std::string>(lines.begin(), lines.size()), column, row, width, role);
}

// Centres one line of text in a frame on rows 13 to 15. For 20 characters half is 11, so the
// window spans columns 28 to 52 and has 23 cells inside: one blank, the text, two blanks. Up to 75
// characters keep the left edge at column 1 or beyond.
Window* message_box(std::string_view text, ColourRole role) {
  const int half = (static_cast<int>(text.size()) + 2) / 2;
  Window* box = win_open(40 - half - 1, 13, half + 41, 15, frame_single, attribute(role));
  check_window(__LINE__);
  win_write(box, 1, 2, text, attribute(role));
  check_window(__LINE__);
  return box;
}

Window* input_box(int width, int row, std::string_view title) {
  Window* box = text_box({std::string()}, 0, row, width - 2, role_menu);
  // The single empty line gave the box its one row, but text_box drew it as a horizontal line,
  // which has to go before a field is written there.
  win_clear(box);
  if (!title.empty()) win_title(box, title);
  check_window(__LINE__);
  return box;
}

// Takes the pointer by reference and nulls it, so that the owner is not left with the handle of a
// closed window.
void close_box(Window*& box) {
  win_close(box);
  box = nullptr;
}

void clear_status() {
  open_status();
  win_clear(status_window);
  status_column = 1;
  check_window(__LINE__);
}

// Appends at status_column, which clear_status puts back to 1; column 1 therefore marks the first
// entry, which gets one blank in front instead of two. "ESC" with "Cancel" becomes " ESC-Cancel"
// and moves the column to 12. Pieces that would start beyond the window's width are dropped.
void add_status(StatusEntry entry) {
  open_status();
  const auto write = [](std::string_view text, ColourRole role) {
    if (status_column > win_width(status_window)) return;
    win_write(status_window, 1, status_column, text, attribute(role));
    status_column += static_cast<int>(text.size());
  };
  write(status_column == 1 ? " " : "  ", role_status);
  write(entry.key, role_key);
  write("-", role_status);
  write(entry.word, role_status);
  check_window(__LINE__);
}

void show_status(std::initializer_list<StatusEntry> entries) {
  clear_status();
  for (const StatusEntry& entry : entries) add_status(entry);
}

// Replaces the box that is open. The width of 78 plus the frame fills columns 1 to 80; from row
// 18, five lines of text end the box at row 24, just above the status line.
void show_description(std::string_view help) {
  close_description();
  description_window = text_box(wrap_paragraph(help, 78), 0, 18, 78, role_description);
  win_title(description_window, " Description ");
  check_window(__LINE__);
}

void close_description() { close_box(description_window); }

void show_help(const SymNode* help, bool escape_goes_back) {
  show_status({{"Any Key", "Continue"}});
  if (escape_goes_back) add_status({"ESC", "Previous"});
  // The lambda ends the box's scope as soon as the key is read, so the help is off the screen
  // before ESC unwinds.
  const int answer = [&] {
    const BoxShown box{text_box(wrap_paragraph(expand(help), 50), 0, 0, 0, role_help)};
    return get_key();
  }();
  if (answer == key_esc && escape_goes_back) unwind();
}

// ---------------------------------------------------------------------------
// The menu engine.

namespace {

// One open menu level.
struct MenuState {
  int selection = 0;  // a negative one closes the menu
  int last_line = 0;
  int row = 0;
  int width = 0;
  std::vector<const MenuItem*> lines;  // the item of each line; null for a blank line
  Window* box = nullptr;
};

constexpr int deepest_menu = 8;
// A fixed array, so the reference that an outer run_menu holds to its level stays valid while
// sub-menus use the levels above it.
std::array<MenuState, deepest_menu> menu_states;
int menu_depth = 0;

MenuState& current_menu() { return menu_states[static_cast<std::size_t>(menu_depth)]; }

using Handler = int (*)(int key, ActionArgument argument);
struct KeyBinding {
  Handler handler = nullptr;
  ActionArgument argument{};
};
// One table for all levels: a sub-menu overwrites the bindings of the menu that opened it, which
// is why run_menu fills it again before each key read.
std::array<KeyBinding, 256> key_table;

// Moves down past blank lines and wraps from the last line to the first. The loop ends only
// because some line has an item.
int next_line(int, ActionArgument) {
  MenuState& m = current_menu();
  do m.selection = m.selection >= m.last_line ? 0 : m.selection + 1;
  while (!m.lines[static_cast<std::size_t>(m.selection)]);
  return 0;
}

int previous_line(int, ActionArgument) {
  MenuState& m = current_menu();
  do m.selection = m.selection <= 0 ? m.last_line : m.selection - 1;
  while (!m.lines[static_cast<std::size_t>(m.selection)]);
  return 0;
}

int first_line(int, ActionArgument) {
  current_menu().selection = 0;
  return 0;
}

int last_line(int, ActionArgument) {
  MenuState& m = current_menu();
  m.selection = m.last_line;
  return 0;
}

int edit_action(int key, ActionArgument argument);
// The negative selection ends run_menu's loop after this handler returns; that menu then closes
// and returns 0, so the menu that opened it goes on.
int previous_action(int, ActionArgument) {
  current_menu().selection = -1;
  return 0;
}
int select_action(int key, ActionArgument argument);
int help_action(int key, ActionArgument argument);
int install_action(int key, ActionArgument argument);
int sub_menu_action(int key, ActionArgument argument);

// By the index an item's action field holds.
constexpr std::array<Handler, 6> actions = {edit_action, previous_action, select_action,
                                            help_action, install_action,  sub_menu_action};

// The order of the actions array has to match the numbers of Action. A value outside the array is
// fatal here instead of being called.
Handler action_handler(Action action) {
  const auto index = static_cast<std::size_t>(action);
  if (index >= actions.size()) FATAL(fatal_internal, module_screen);
  return actions[index];
}

int select_action(int, ActionArgument) {
  const MenuState& m = current_menu();
  const MenuItem* item = m.lines[static_cast<std::size_t>(m.selection)];
  // Passes the negated line number where a handler expects a key. It is zero or negative, so
  // help_action cannot take it for ESC.
  return action_handler(item->action)(-m.selection, item->argument);
}

// Raises the depth for a sub-menu, on every way out too.
struct Deeper {
  Deeper() {
    // Checked before the depth is raised: when this throws, the destructor does not run, and the
    // depth must still be the old one. The levels are 0 to 7.
    if (menu_depth + 1 >= deepest_menu) FATAL(fatal_internal, module_screen);
    ++menu_depth;
  }
  ~Deeper() { --menu_depth; }
  Deeper(const Deeper&) = delete;
  Deeper& operator=(const Deeper&) = delete;
};

// The inner menu's result is passed on unchanged, so menu_finished closes the outer menus too,
// while 0 returns to the menu that opened this one.
int sub_menu_action(int, ActionArgument argument) {
  const Deeper deeper;
  return run_menu(*argument.menu);
}

int help_action(int key, ActionArgument argument) {
  // ESC goes back only when the help was opened by the ESC key itself; help chosen from a menu
  // line just closes.
  show_help(argument.text, key == key_esc);
  return 0;
}

// The row of the screen that a menu line is on.
int line_row(const MenuState& m, int line) { return m.row + line + 2; }

// Checks the path fields on this menu's own lines, then runs the plan. A failing path is reported
// and edited again until its check passes; cancelling the edit leaves the value as it was, so the
// report comes back. An unwinding during these checks is not caught here and closes the menu,
// because the recovery point is made afterwards.
int install_action(int, ActionArgument argument) {
  const MenuState& m = current_menu();
  for (std::size_t line = 0; line < m.lines.size(); ++line) {
    const MenuItem* item = m.lines[line];
    if (!item || item->action != Action::edit || item->argument.symbol->kind != SymbolKind::path) continue;
    Symbol& symbol = *item->argument.symbol;
    while (!check_passes(symbol.check)) {
      notify(expand(symbol.error_text) + std::string(notice_press_esc));
      edit_path(symbol, line_row(m, static_cast<int>(line)));
    }
  }
  RecoveryPoint point(module_screen, __LINE__);
  try {
    run_plan(argument.plan);
    point.pop();
    return menu_finished;
  } catch (const Unwinding& unwinding) {
    if (!point.reached(unwinding)) throw;
    // An abort or restart has to reach the outer points, so it goes on to run_menu's. Other
    // unwindings end the plan but return 0, which keeps the menu open for another try.
    if (abort_flag || restart_requested) unwind();
    return 0;
  }
}

void pick_from_list(Symbol& symbol) {
  show_status({{"ENTER", "Select"}, {"ESC", "Cancel"}});
  std::vector<std::string> options;
  // The list of options ends with a null entry.
  for (const SymText* option = symbol.source.options; *option; ++option) options.push_back(expand(*option));
  if (options.empty()) return;
  const int last = static_cast<int>(options.size()) - 1;
  int width = 0;
  for (const std::string& option : options) width = std::max(width, static_cast<int>(option.size()));
  const BoxShown shown{text_box(options, 0, 0, width, role_menu)};
  Window* box = shown.box;
  int index = std::clamp(symbol.option_index, 0, last);
  for (;;) {
    win_write(box, index + 1, 1, padded(options[static_cast<std::size_t>(index)], width), attribute(role_highlight));
    check_window(__LINE__);
    const int key = get_key();
    win_write(box, index + 1, 1, padded(options[static_cast<std::size_t>(index)], width), attribute(role_menu));
    switch (key) {
      case key_up:
      case key_left:
      case key_ctrl_e:
      case key_ctrl_d: index = index == 0 ? last : index - 1; continue;
      case key_down:
      case key_right:
      case key_ctrl_x:
      case key_ctrl_s: index = index == last ? 0 : index + 1; continue;
      case key_enter: select_option(symbol, index); break;
      case key_esc: break;
      default: continue;
    }
    break;
  }
  // ESC comes here as well, without select_option: the highlight opens next time where it was
  // left.
  symbol.option_index = index;
}

int edit_action(int, ActionArgument argument) {
  Symbol& symbol = *argument.symbol;
  switch (symbol.kind) {
    case SymbolKind::text: break;
    case SymbolKind::cycle: {
      const int next = symbol.option_index + 1;
      // The null entry behind the last option wraps the choice: with three options and index 2,
      // options[3] is null and option 0 is taken.
      select_option(symbol, symbol.source.options[next] ? next : 0);
      break;
    }
    case SymbolKind::pick_list: pick_from_list(symbol); break;
    case SymbolKind::path: {
      const MenuState& m = current_menu();
      edit_path(symbol, line_row(m, m.selection));
      break;
    }
  }
  return 0;
}

void draw_line(const MenuState& m, int line, ColourRole role) {
  const MenuItem* item = m.lines[static_cast<std::size_t>(line)];
  if (!item) return;
  // Expands the text at each drawing, so that a changed symbol shows its new value; the padding
  // wipes what is left of a longer old one.
  win_write(m.box, line + 1, 1, padded(expand(item->text), m.width), attribute(role));
  check_window(__LINE__);
}

// Fills free places only, so a menu's own key items win over the movement keys. It must run after
// they are bound, and the keys listed here must be below the table's size of 256.
void bind_movement_keys() {
  const auto bind = [](int key, Handler handler) {
    KeyBinding& binding = key_table[static_cast<std::size_t>(key)];
    if (!binding.handler) binding = {handler, {}};
  };
  bind(key_enter, select_action);
  for (const int key : {key_down, key_right, key_ctrl_x, key_ctrl_s, int{'2'}, int{'4'}}) bind(key, next_line);
  for (const int key : {key_up, key_left, key_ctrl_e, key_ctrl_d, int{'8'}, int{'6'}}) bind(key, previous_line);
  for (const int key : {key_home, key_ctrl_r}) bind(key, first_line);
  for (const int key : {key_end, key_ctrl_c}) bind(key, last_line);
}

}  // namespace

// Returns menu_finished when a handler reports the end, 0 when the menu was left with a negative
// selection, and unwinds otherwise. These three ways out close the box and put destination_drive
// back.
int run_menu(const InstallMenu& menu) {
  open_status();
  MenuState& m = current_menu();
  m = MenuState{};
  m.row = menu.row;

  const char remembered_drive = destination_drive;
  for (const MenuItem& item : menu.items)
    if (item.kind == ItemKind::default_drive)
      destination_drive = start_drive == 'A' || start_drive == 'B' ? static_cast<char>(item.key) : start_drive;

  std::vector<std::string> texts;
  for (const MenuItem& item : menu.items) {
    if (item.kind == ItemKind::line) {
      m.lines.push_back(&item);
      texts.push_back(expand(item.text));
    } else if (item.kind == ItemKind::blank) {
      // The null entry keeps lines and texts in step, so that a selection is also the row in the
      // box; the empty text is drawn as a horizontal line.
      m.lines.push_back(nullptr);
      texts.emplace_back();
    }
  }
  if (m.lines.empty()) FATAL(fatal_internal, module_screen);
  m.last_line = static_cast<int>(m.lines.size()) - 1;
  m.width = menu.minimum_width;
  for (const std::string& text : texts) m.width = std::max(m.width, static_cast<int>(text.size()));
  m.box = text_box(texts, menu.column, menu.row, m.width, role_menu);

  // Made after the box is open, so that the handler below has a box to close. Sub-menus and
  // actions push their own points above this one.
  RecoveryPoint point(module_screen, __LINE__);
  try {
    while (m.selection >= 0) {
      draw_line(m, m.selection, role_highlight);
      const MenuItem* selected = m.lines[static_cast<std::size_t>(m.selection)];
      // A line without help leaves the Description box of the line before on the screen.
      if (selected->help) show_description(expand(selected->help));

      key_table.fill({});
      clear_status();
      for (const MenuItem& item : menu.items) {
        if (item.kind != ItemKind::key) continue;
        if (item.key < key_table.size()) key_table[item.key] = {action_handler(item.action), item.argument};
        add_status({expand(item.text), expand(item.help)});
      }
      bind_movement_keys();

      int key;
      do key = get_key();
      while (key < 0 || key >= static_cast<int>(key_table.size()) || !key_table[static_cast<std::size_t>(key)].handler);
      const KeyBinding binding = key_table[static_cast<std::size_t>(key)];
      if (binding.handler(key, binding.argument) == menu_finished) {
        close_box(m.box);
        destination_drive = remembered_drive;
        point.pop();
        return menu_finished;
      }
      // Redraws all lines and not just the selected one, because editing one symbol can change
      // texts that are built from it.
      for (int line = 0; line <= m.last_line; ++line) draw_line(m, line, role_menu);
    }
  } catch (const Unwinding& unwinding) {
    if (!point.reached(unwinding)) throw;
    close_box(m.box);
    destination_drive = remembered_drive;
    // This point is already off the stack, so the unwinding goes on to the next outer one: the
    // menu above, or whoever called the first menu.
    unwind();
  }
  close_box(m.box);
  destination_drive = remembered_drive;
  point.pop();
  return 0;
}

// ---------------------------------------------------------------------------
// The field editors and the one-letter prompt.

int edit_line(Window* window, int row, int column, std::string& text, int visible, int max_length, bool prefilled) {
  const std::string started_with = text;
  const std::size_t most = static_cast<std::size_t>(std::max(max_length, 0));
  const int cells = std::max(visible - 2, 1);  // between the two marks
  std::size_t cursor = 0, first_shown = 0;
  bool fresh = prefilled;
  const ShownCursor cursor_shown;
  for (;;) {
    // Scrolls just far enough to keep the cursor inside the cells. With 40 visible there are 38
    // cells, so a cursor at 38 moves the first character shown to 1 and brings up the left mark.
    if (cursor < first_shown) first_shown = cursor;
    if (cursor >= first_shown + static_cast<std::size_t>(cells))
      first_shown = cursor - static_cast<std::size_t>(cells) + 1;
    std::string field(1, first_shown > 0 ? hidden_left : ' ');
    const std::string shown = text.substr(std::min(first_shown, text.size()), static_cast<std::size_t>(cells));
    win_write(window, row, column, field, attribute(role_menu));
    // Written twice: the padded text wipes old characters up to the right mark, then the text
    // alone gets its colour, so the highlight does not cover the empty cells.
    win_write(window, row, column + 1, padded(shown, cells), attribute(role_menu));
    win_write(window, row, column + 1, shown, attribute(fresh ? role_highlight : role_menu));
    win_write(window, row, column + cells + 1,
              std::string(1, text.size() > first_shown + static_cast<std::size_t>(cells) ? hidden_right : ' '),
              attribute(role_menu));
    win_cursor_at(window, row, column + 1 + static_cast<int>(cursor - first_shown));
    check_window(__LINE__);

    const int key = get_key();
    const bool first_key = fresh;
    fresh = false;
    switch (key) {
      case key_left:
      case key_ctrl_s:
        if (cursor > 0) --cursor;
        break;
      case key_right:
      case key_ctrl_d:
        if (cursor < text.size() && cursor < most) ++cursor;
        break;
      case key_home:
      case key_ctrl_a: cursor = 0; break;
      case key_end:
      case key_ctrl_f: cursor = std::min(text.size(), most); break;
      case key_backspace:
        if (cursor > 0) text.erase(--cursor, 1);
        break;
      case key_del:
      case key_ctrl_g:
        if (cursor < text.size()) text.erase(cursor, 1);
        break;
      case key_ctrl_y:
        text.clear();
        cursor = 0;
        break;
      case key_ctrl_r:
        // Brings the starting text back but not its fresh state: the next character is inserted
        // and does not replace it.
        text = started_with;
        cursor = 0;
        break;
      case key_enter:
      case key_tab:
      case key_shift_tab:
      case key_up:
      // Trailing blanks are cut on these ways out. For a text of blanks only, find_last_not_of
      // gives npos, npos + 1 is 0, and the text becomes empty.
      case key_down: text.erase(text.find_last_not_of(' ') + 1); return key;
      case key_esc: return key;
      default:
        if (key < 32 || key > 127) break;
        if (first_key) {
          text.clear();
          cursor = 0;
        }
        // At the maximum length further characters are dropped.
        if (text.size() < most) text.insert(cursor++, 1, static_cast<char>(key));
        break;
    }
  }
}

namespace {
// A new path becomes the symbol's value only when every path that follows
// from it is a path too (C:\COMPILERS2 is, its C:\COMPILERS2\INCLUDE is
// not): else the old value stays and it unwinds, so that the menus, which
// show every path, can still be drawn.
void take_path(Symbol& symbol, std::string path) {
  std::optional<std::string> old = std::move(symbol.value);
  symbol.value = std::move(path);
  RecoveryPoint point(module_screen, __LINE__);
  try {
    for (const Symbol* s : description_symbols)
      if (s->kind == SymbolKind::path) symbol_text(*s);
    point.pop();
  } catch (const Unwinding& unwinding) {
    if (!point.reached(unwinding)) throw;
    // Put back before unwinding, since the outer code goes on to draw menus from this value.
    symbol.value = std::move(old);
    unwind();
  }
}
}  // namespace

void edit_path(Symbol& symbol, int row) {
  // The 42 columns are the field's 40 and the frame; two of the 40 are the scroll marks. A path of
  // 39 characters is therefore one longer than the 38 cells, and the field scrolls.
  constexpr int box_width = 42, field_width = 40, longest_path = 39;
  show_status({{"ESC", "Cancel"}});
  const BoxShown shown{input_box(box_width, row)};
  Window* box = shown.box;
  // A symbol without a value of its own starts from the text worked out for it.
  std::string path = symbol.value ? *symbol.value : symbol_text(symbol);
  bool prefilled = true;
  for (;;) {
    // Made anew on each turn, because an unwinding takes the point off the stack.
    RecoveryPoint point(module_screen, __LINE__);
    try {
      int key;
      do {
        key = edit_line(box, 1, 1, path, field_width, longest_path, prefilled);
        // After a rejected path the typed text stays in the field, and the next character must
        // edit it, not replace it.
        prefilled = false;
      } while (key != key_enter && key != key_esc);
      if (key == key_enter) {
        std::transform(path.begin(), path.end(), path.begin(),
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        take_path(symbol, normalise_path(path));
      }
      point.pop();
      break;
    } catch (const Unwinding& unwinding) {
      if (!point.reached(unwinding)) throw;
      // Called with this turn's point gone, so an unwinding from the notice leaves the loop. After
      // an abort chosen during the edit, notify unwinds at once without showing anything, and the
      // user is not asked for the path again.
      notify(notice_invalid_drive_or_path);
    }
  }
}

// Starts from the caller's letter and changes it at each letter typed, so it may differ even when
// ESC returns false. A question of 20 characters gives a box 24 wide with the letter at column 23,
// two blanks behind the question and one before the frame.
bool letter_prompt(std::string_view question, char& letter) {
  const std::string line = std::string(question) + "    ";
  const BoxShown shown{text_box({line}, 0, 0, 0, role_menu)};
  Window* box = shown.box;
  const int letter_column = static_cast<int>(question.size()) + 3;
  for (;;) {
    win_write(box, 1, letter_column, std::string(1, letter), 112);
    check_window(__LINE__);
    const int key = get_key();
    if (key == key_enter || key == key_esc) return key == key_enter;
    if (key < 128 && std::isalpha(key)) letter = static_cast<char>(std::toupper(key));
  }
}
