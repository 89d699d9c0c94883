// The "Editor commands" screen: the list of the 62 shown commands with
// their primary and secondary sequences, browsing, editing one sequence,
// and leaving through the conflict check and the packing.
#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "area.h"
#include "command_keys.h"
#include "display.h"
#include "screen.h"

namespace zq {

namespace {

constexpr int first_list_row = 4, last_list_row = 22;
constexpr int page_rows = last_list_row - first_list_row + 1;
// One less than page_rows (22 - 4 + 1 = 19), so a page step leaves one command of the old page in
// view.
constexpr int page_step = 18;
// The primary text fills columns 25 to 50, the secondary's mode marker stands at 53 - 2 = 51 and
// its text fills 53 to 78; widening sequence_width would run the first column into that marker.
constexpr int primary_column = 25, secondary_column = 53, sequence_width = 26;
constexpr int marker_offset = 2;  // the mode marker stands two columns left of a sequence
constexpr int edit_box_column = 14, edit_box_width = 63;

// The same bytes stand in brackets in mode_legends, so the two have to change together.
constexpr std::uint8_t mode_marker(KeyMode mode) { return mode == verbatim ? 0xF9 : mode == ignore_case ? 0xFE : '*'; }
constexpr KeyMode next_mode(KeyMode mode) {  // F4: 2, 1, 0, 2...
  return mode == wordstar_like ? ignore_case : mode == ignore_case ? verbatim : wordstar_like;
}

// The codes of "F1" and "AltF1" in named_keys; may_bind refuses both without asking.
constexpr std::uint8_t f1_scan = 59, alt_f1_scan = 104;

// The editor's state: the working entries and where the cursor is.
struct KeyEditor {
  // A working copy: accepted edits stay here until leave() packs them, while R writes the block
  // directly and reloads this.
  CommandLists lists;
  // The mode given to whichever entry is being edited, not the mode of the entry under the cursor.
  // Opening an entry and pressing Enter therefore gives it this mode even when no key was typed.
  KeyMode current_mode = wordstar_like;
  // Set by an edit that made a difference or by R and not cleared again; leave() skips both the
  // check and the packing while it is false.
  bool changed = false;
  // The lists are indexed by slot but the cursor counts shown commands, so a list position has to
  // go through this vector first.
  std::vector<int> shown;   // the slots in list order
  // move() keeps cursor within top to top + page_rows - 1, which is what makes cursor_row() land
  // inside the list area.
  int cursor = 0, top = 0;  // indexes into `shown`
  bool secondary = false;   // the column

  CommandEntry& entry() {
    return (secondary ? lists.secondary : lists.primary)[shown[static_cast<std::size_t>(cursor)]];
  }
  int cursor_row() const { return first_list_row + cursor - top; }
  // Needs at least one shown command: with none this is -1 and the clamps in move() would get an
  // upper bound below the lower one.
  int last() const { return static_cast<int>(shown.size()) - 1; }
};

// A view of the block itself, so packing or copying through it changes the settings at once.
std::span<std::uint8_t, command_block_size> command_block() { return iface_block(1).first<command_block_size>(); }
std::span<const std::uint8_t, hot_key_block_size> hot_key_block() {
  return std::span<const std::uint8_t>(iface_block(hot_keys_code)).first<hot_key_block_size>();
}

// Hints on row 24, centred: keys in the hint colour, the rest in the item
// colour, three blanks between (two where three do not fit); a hint whose
// text is only "-" runs on into the next ("PgUp-PgDn-page").
void row_24_hints(std::initializer_list<Hint> hints) {
  fill_row(24, 1, screen_columns, ' ', palette.item);
  const auto glued = [](const Hint& hint) { return hint.action == "-"; };
  // Only hints that are not glued are followed by a separator, and the last one's does not count:
  // the browsing row has six hints, one glued, so five gaps and four separators. As gaps is
  // unsigned, the list needs at least one hint that is not glued.
  std::size_t length = 0, gaps = 0;
  for (const Hint& hint : hints) {
    length += hint.key.size() + hint.action.size();
    if (!glued(hint)) ++gaps;
  }
  const std::size_t separator = length + 3 * (gaps - 1) <= screen_columns ? 3 : 2;
  length += separator * (gaps - 1);
  // The min keeps the unsigned subtraction from wrapping when the hints are wider than the screen;
  // they then start in column 1.
  int column = 1 + static_cast<int>((screen_columns - std::min<std::size_t>(length, screen_columns)) / 2);
  for (const Hint& hint : hints) {
    write_text(column, 24, hint.key, palette.first_letter);
    column += static_cast<int>(hint.key.size());
    write_text(column, 24, hint.action, palette.item);
    column += static_cast<int>(hint.action.size()) + (glued(hint) ? 0 : static_cast<int>(separator));
  }
}

void browsing_hints() {
  row_24_hints({{hint_glyph::up_down, "-select"},
                {"PgUp", "-"},
                {"PgDn", "-page"},
                {hint_glyph::enter, "-modify"},
                {"R", "-restore factory defaults"},
                {"ESC", "-exit"}});
}

void mode_legends(KeyMode current) {
  fill_row(status_row, 1, screen_columns, ' ', palette.status);
  write_text(2, status_row, "F4", palette.status_key);
  write_text(4, status_row, "-Key modes:", palette.status);
  const struct {
    KeyMode mode;
    std::string text;
  } legends[] = {
      {wordstar_like, "(*)-WordStar-like"},
      {ignore_case, "(\xFE)-Ignore case"},
      {verbatim, "(\xF9)-Verbatim"},
  };
  // "F4" and "-Key modes:" end in column 14, which leaves two blanks. The legends are 17, 15 and
  // 12 characters long with three blanks between, so they start in columns 17, 37 and 55.
  int column = 17;
  for (const auto& legend : legends) {
    write_text(column, status_row, legend.text, legend.mode == current ? palette.bar : palette.status);
    column += static_cast<int>(legend.text.size()) + 3;
  }
}

std::uint8_t sequence_attribute(const CommandEntry& entry) {
  // Conflict outranks changed, so an edited entry that clashes shows the conflict colour; once it
  // is edited again edit_sequence clears the flag and the changed colour comes through.
  if (entry.conflict) return palette.key_conflict;
  if (entry.changed) return palette.key_changed;
  return palette.key_normal;
}

void draw_sequence(int column, int row, const CommandEntry& entry, std::uint8_t attribute) {
  put_cell(column - marker_offset, row, mode_marker(entry.mode), normal_attribute);
  std::string shown = display_sequence(entry.sequence);
  // Both cuts and pads: long text cannot reach the next column, and blanks wipe what a longer
  // earlier sequence left behind.
  shown.resize(sequence_width, ' ');
  write_text(column, row, shown, attribute);
}

// `index` counts shown commands and must lie on the current page, because the row is worked out
// from top. The name is cut to 25 - 2 - 2 = 21 characters, which keeps it clear of the primary
// marker in column 23.
void draw_row(KeyEditor& editor, int index) {
  const int row = first_list_row + index - editor.top;
  const int slot = editor.shown[static_cast<std::size_t>(index)];
  std::string name(command_name(slot));
  name.resize(primary_column - marker_offset - 2, ' ');
  write_text(1, row, name, normal_attribute);
  const CommandEntry& primary = editor.lists.primary[slot];
  const CommandEntry& secondary = editor.lists.secondary[slot];
  const bool here = index == editor.cursor;
  draw_sequence(primary_column, row, primary,
                here && !editor.secondary ? palette.key_edited : sequence_attribute(primary));
  draw_sequence(secondary_column, row, secondary,
                here && editor.secondary ? palette.key_edited : sequence_attribute(secondary));
}

// Rows below the last command are not blanked. That works because move() never lets top go beyond
// the last full page.
void draw_page(KeyEditor& editor) {
  for (int index = editor.top; index < editor.top + page_rows && index <= editor.last(); ++index)
    draw_row(editor, index);
}

void draw_screen(KeyEditor& editor) {
  clear_screen();
  const std::string_view title = "Install Editor";
  write_text(41 - static_cast<int>(title.size()) / 2, 1, title, palette.heading);
  write_text(1, 2, "Command name            Primary                     Secondary                   ", palette.heading);
  // The widths 12, 7 and 9 are the lengths of the three headings, so each rule ends under its
  // heading's last letter.
  for (const auto& [column, width] : {std::pair{1, 12}, std::pair{primary_column, 7}, std::pair{secondary_column, 9}})
    fill_row(3, column, column + width - 1, frame_char::horizontal, normal_attribute);
  fill_row(23, 1, screen_columns, frame_char::horizontal, normal_attribute);
  browsing_hints();
  mode_legends(editor.current_mode);
  draw_page(editor);
}

void load_entries(KeyEditor& editor) { editor.lists = unpack_command_block(command_block()); }

// --- Editing one sequence -------------------------------------------------

void append(KeySequence& sequence, std::uint8_t byte) { sequence.bytes[sequence.length++] = byte; }

void remove_last_key(KeySequence& sequence) {
  if (sequence.length == 0) return;
  // The last key is an extended one when a 0 begins its pair.
  int at = 0, last_start = 0;
  // The walk has to start at the front, since a last byte of 94 may be the character '^' or the
  // scan code of CtrlF1. For 17, 0, 94 the keys start at 0 and 1, so the length drops from 3 to 1
  // and the whole pair goes.
  while (at < sequence.length) {
    last_start = at;
    at += sequence.bytes[at] == 0 && at + 1 < sequence.length ? 2 : 1;
  }
  sequence.length = static_cast<std::uint8_t>(last_start);
}

// Whether an extended key may be bound: F1 and AltF1 never, a hot key of
// block 8 only when the user says Y.
bool may_bind(std::uint8_t scan) {
  KeySequence key;
  append(key, 0);
  append(key, scan);
  const std::string shown = display_sequence(key);
  if (scan == f1_scan || scan == alt_f1_scan) {
    status_message(shown + " can not be overridden", true);
    return false;
  }
  if (!is_builtin_hot_key(hot_key_block(), key)) return true;
  const std::string question = shown + " is a built-in hot key, override it in the Editor" + "? (Y/N) ";
  // The explicit length takes in Esc and Ctrl-C as accepted answers; like N, they leave the key
  // unbound.
  return prompt_key(question, std::string_view("YN\x1B\x03", 4)) == 'Y';
}

void draw_edit_box(int row, const CommandEntry& entry) {
  fill_row(row, edit_box_column + 1, edit_box_column + edit_box_width - 2, ' ', palette.item);
  put_cell(edit_box_column + 2, row, mode_marker(entry.mode), palette.item);
  std::string shown = display_sequence(entry.sequence);
  // Shortens but does not pad, as the row was blanked just before. Text starts in column 18 and at
  // most 57 characters fit, ending in column 74, inside the frame.
  shown.resize(std::min<std::size_t>(shown.size(), edit_box_width - 6));
  write_text(edit_box_column + 4, row, shown, palette.item);
}

void edit_sequence(KeyEditor& editor) {
  // A reference into the working lists, so each key changes the entry at once and draw_row shows
  // it in the list; abandoning the edit therefore needs the two copies taken here.
  CommandEntry& entry = editor.entry();
  const KeySequence start_sequence = entry.sequence;
  const KeyMode start_mode = entry.mode;
  // The box goes to the other half of the screen: for cursor rows 4 to 12 it covers rows 19 to 21,
  // for 13 to 22 rows 5 to 7. It thus never hides the row being edited, and restore_cells cannot
  // bring back an old state of that row.
  const int row = editor.cursor_row() < 13 ? 20 : 6;
  const SavedCells under = save_cells(edit_box_column, row - 1, edit_box_column + edit_box_width - 1, row + 1);
  draw_frame(edit_box_column + 1, row, edit_box_width - 2, 1,
             command_name(editor.shown[static_cast<std::size_t>(editor.cursor)]));
  row_24_hints({{hint_glyph::backspace, "-backspace"},
                {hint_glyph::enter, "-accept"},
                {"ESC", "-abandon changes"},
                {"F2", "-restore"},
                {"F3", "-clear"}});
  // A backquote sets this for one key, which is then entered even if it is Enter, Esc, Backspace
  // or F2 to F4; two backquotes enter one.
  bool literal = false;
  for (;;) {
    entry.mode = editor.current_mode;
    draw_edit_box(row, entry);
    draw_row(editor, editor.cursor);
    mode_legends(editor.current_mode);
    const KeyPress key = read_key();
    if (!literal && key.ch == '`') {
      literal = true;
      continue;
    }
    const bool was_literal = literal;
    literal = false;
    if (key.extended()) {
      if (!was_literal && key.scan == scan_code::f3) {
        entry.sequence = {};
      } else if (!was_literal && key.scan == scan_code::f2) {
        entry.sequence = start_sequence;
        // Restoring entry.mode itself would be useless, because the top of the loop overwrites it
        // with current_mode. So F2 also changes the mode for later entries, which Esc does not.
        editor.current_mode = start_mode;
      } else if (!was_literal && key.scan == scan_code::f4) {
        editor.current_mode = next_mode(editor.current_mode);
      } else if (may_bind(key.scan)) {
        // An extended key takes two bytes, so with six bytes of room it is accepted up to length
        // 4, while a plain character still fits at length 5.
        if (entry.sequence.length <= sequence_capacity - 2) {
          append(entry.sequence, 0);
          append(entry.sequence, key.scan);
        } else {
          beep();
        }
      }
      continue;
    }
    // The scan code tells the Enter key from Ctrl-M, which sends the same character and is to be
    // bindable as <CtrlM>. Backspace against Ctrl-H and Esc against Ctrl-[ are told apart in the
    // same way below.
    if (!was_literal && key.ch == enter_key && key.scan == scan_code::enter) {
      // Keys typed before F4 keep the form of the earlier mode. A 'b' after Ctrl-K typed in
      // verbatim mode would become 2 in WordStar-like mode, so the sequence differs from its
      // normalised form and Enter is refused.
      if (entry.sequence == normalised(entry.sequence, entry.mode)) break;
      status_message(entry.mode == ignore_case ? "Lower-case letters not allowed in \"Ignore case\" mode"
                                               : "Letters not allowed in \"WordStar-like\" mode. Use control chars",
                     true);
      continue;
    }
    if (!was_literal && key.ch == 8 && key.scan == scan_code::backspace) {
      remove_last_key(entry.sequence);
      continue;
    }
    if (!was_literal && key.ch == esc_key && key.scan == scan_code::esc) {
      entry.sequence = start_sequence;
      // The entry gets its own mode back; the mode for new keys stays the
      // user's choice.
      entry.mode = start_mode;
      break;
    }
    if (entry.sequence.length >= sequence_capacity) {
      beep();
      continue;
    }
    const std::uint8_t byte = transform_key(key.ch, editor.current_mode);
    // The test is on the transformed byte: a first 'k' passes in WordStar-like mode, where it
    // becomes 11, but is refused as 'K' in "Ignore case" mode.
    if (entry.sequence.length > 0 || byte < 32 || byte == 127) append(entry.sequence, byte);
    else status_message("First character in command cannot be alphanumeric", true);
  }
  // Compared with the state at the start, so Esc marks nothing. Only this entry's conflict flag is
  // cleared; the entry it clashed with keeps its colour until the next check_conflicts.
  if (!(entry.sequence == start_sequence) || entry.mode != start_mode) {
    entry.changed = true;
    entry.conflict = false;
    editor.changed = true;
  }
  restore_cells(under);
  browsing_hints();
  mode_legends(editor.current_mode);
  draw_row(editor, editor.cursor);
}

// --- Browsing ---------------------------------------------------------------

// Moves the cursor by `step` shown commands (clamped), scrolling the page
// as little as needed or, for a page step, by as much.
void move(KeyEditor& editor, int step, bool page) {
  const int target = std::clamp(editor.cursor + step, 0, editor.last());
  const int moved = target - editor.cursor;
  editor.cursor = target;
  const int last_top = std::max(0, editor.last() - page_rows + 1);
  // A page step moves top as far as the cursor really moved, so the cursor keeps its screen row:
  // cursor 5, top 0 becomes 23 and 18. The last clamp serves line steps: going from 18 to 19 with
  // top 0 raises top to 1.
  if (page) editor.top = std::clamp(editor.top + moved, 0, last_top);
  editor.top = std::clamp(editor.top, std::max(0, editor.cursor - page_rows + 1), editor.cursor);
}

// On Esc: true when the editor may close.
bool leave(KeyEditor& editor) {
  if (!editor.changed) return true;
  status_message("Checking for conflicts....", false);
  const bool conflicts = check_conflicts(editor.lists);
  mode_legends(editor.current_mode);
  if (conflicts) {
    draw_page(editor);
    status_message("Command conflicts need to be corrected", true);
    return false;
  }
  // On failure the block is untouched and the editor stays open with the edits still in its lists.
  if (!pack_command_block(editor.lists, command_block())) {
    status_message("Command keys exceed available space", true);
    return false;
  }
  return true;
}

}  // namespace

void editor_commands(bool& modified) {
  KeyEditor editor;
  for (int slot = 0; slot < command_count; ++slot)
    if (command_shown(slot)) editor.shown.push_back(slot);
  load_entries(editor);
  const CursorState cursor = save_cursor();
  hide_cursor();
  draw_screen(editor);
  for (;;) {
    const KeyPress key = read_key();
    // Taken before the key is handled, so that the end of the loop can draw just what changed: the
    // page after a scroll, otherwise the rows the cursor left and entered.
    const int before_top = editor.top;
    const int before_cursor = editor.cursor;
    const bool before_column = editor.secondary;
    if (key.extended()) {
      switch (key.scan) {
        case scan_code::up: move(editor, -1, false); break;
        case scan_code::down: move(editor, 1, false); break;
        case scan_code::pgup: move(editor, -page_step, true); break;
        case scan_code::pgdn: move(editor, page_step, true); break;
        // A step of the whole list's length, which move() clamps to the first command from
        // wherever the cursor is.
        case scan_code::home: move(editor, -editor.last(), true); break;
        case scan_code::end: move(editor, editor.last(), true); break;
        case scan_code::left:
        case scan_code::right: editor.secondary = !editor.secondary; break;
        case scan_code::f4:
          editor.current_mode = next_mode(editor.current_mode);
          mode_legends(editor.current_mode);
          break;
        default: break;
      }
    } else {
      switch (key.ch) {
        case ctrl('E'):
        case ctrl('W'): move(editor, -1, false); break;
        case ctrl('X'):
        case ctrl('Z'): move(editor, 1, false); break;
        case ctrl('R'): move(editor, -page_step, true); break;
        case ctrl('C'): move(editor, page_step, true); break;
        case ctrl('T'): move(editor, -editor.last(), true); break;
        case ctrl('B'): move(editor, editor.last(), true); break;
        case ctrl('S'):
        case ctrl('D'): editor.secondary = !editor.secondary; break;
        case enter_key: edit_sequence(editor); break;
        case 'R':
        case 'r':
          // Takes effect in the block at once, without waiting for Esc, and must come before
          // load_entries, which reads the block back and so drops the unsaved edits.
          std::copy(factory_command_block().begin(), factory_command_block().end(), command_block().begin());
          editor.changed = true;
          load_entries(editor);
          draw_page(editor);
          break;
        case esc_key:
          if (leave(editor)) {
            // Only ever turned on, so a change reported earlier by the caller survives.
            modified = modified || editor.changed;
            clear_screen();
            restore_cursor(cursor);
            return;
          }
          break;
        default: break;
      }
    }
    if (editor.top != before_top) {
      draw_page(editor);
    } else if (editor.cursor != before_cursor || editor.secondary != before_column) {
      draw_row(editor, before_cursor);
      draw_row(editor, editor.cursor);
    }
  }
}

}  // namespace zq
