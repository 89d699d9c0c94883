// "Set colors": menu 29, customising element by element through menus 30
// to 42 with the colour picker beside the area's preview, and the preview
// tour of the built-in sets.
#include <string>

#include "area.h"
#include "colours.h"
#include "display.h"
#include "menus.h"
#include "screen.h"

namespace zq {

namespace {

// Runs the colour dialogue on a working copy of one display kind's colours. The top menu loads
// that copy from the settings or from a built-in set, hands it to the element editor or the tour,
// and writes it back only when they return true. Editor and tour paint over the screen, so each
// saves the cells it covers and restores them before returning. Colours are looked up by element
// code, which lets one preview image serve any set.
constexpr int colours_menu = 29, areas_menu = 30;
// The items after this one are the built-in sets: item 2 is set 0.
constexpr int customise_item = 1;

// The preview's frame and image on the screen's right.
constexpr int preview_frame_column = 34, preview_frame_row = 6;
// The frame covers columns 34 to 78 and rows 6 to 22, which leaves 43 by 15 cells inside. The
// drawing loops do not clip, so preview_columns and preview_rows must fit in that.
constexpr int preview_frame_width = 45, preview_frame_height = 17;
constexpr int preview_left = preview_frame_column + 1, preview_top = preview_frame_row + 1;

// The picker: a box over columns 3 to 28 and rows 3 to 20, its cells
// " x " for 16 foregrounds (rows) and 8 backgrounds (columns).
constexpr int picker_left = 3, picker_top = 3, picker_right = 28, picker_bottom = 20;
// Eight cells of 3 columns fill the 24 columns inside the box; changing the width means moving
// picker_right too.
constexpr int cell_width = 3;

std::uint8_t cell_colour(const ColourSet& working, char code) {
  // Without the cast, a code above 127 would be negative where char is signed and would pass for
  // normal text.
  const int c = static_cast<unsigned char>(code);
  return c < first_element_code ? normal_attribute : working[static_cast<std::size_t>(c - first_element_code)];
}

void draw_preview_cells(const PreviewImage& image, const ColourSet& working) {
  for (int row = 0; row < preview_rows; ++row)
    for (int column = 0; column < preview_columns; ++column)
      put_cell(preview_left + column, preview_top + row,
               static_cast<std::uint8_t>(image.text[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]),
               cell_colour(working, image.codes[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]));
}

// Area `area`'s preview in its frame, titled with its element menu's title.
void draw_preview(int area, const ColourSet& working) {
  // Position and size are those of the interior, hence the 2 taken off; the border falls one cell
  // outside.
  draw_frame(preview_left, preview_top, preview_frame_width - 2, preview_frame_height - 2,
             menus[static_cast<std::size_t>(areas_menu + area)].texts[0]);
  draw_preview_cells(preview_image(preview_of_area(area)), working);
}

// Only the cells of one element, in `attribute`.
void recolour_preview(int area, int element, std::uint8_t attribute) {
  const PreviewImage& image = preview_image(preview_of_area(area));
  // The same sum the preview painter uses to tag its cells, so a match finds each cell of the
  // element. Only attributes change, so the preview must already be drawn.
  const char code = static_cast<char>(first_element_code + element);
  for (int row = 0; row < preview_rows; ++row)
    for (int column = 0; column < preview_columns; ++column)
      if (image.codes[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == code)
        set_cell_attribute(preview_left + column, preview_top + row, attribute);
}

SavedCells save_preview_place() {
  return save_cells(preview_frame_column, preview_frame_row, preview_frame_column + preview_frame_width - 1,
                    preview_frame_row + preview_frame_height - 1);
}

// --- The colour picker ------------------------------------------------------

void draw_picker(std::string_view name, int foreground, int background) {
  // Everything is redrawn on each call, and the marker comes last: it overlaps neighbouring cells
  // and even the box's border, and the redraw is what removes the previous one.
  draw_frame(picker_left + 1, picker_top + 1, picker_right - picker_left - 1, picker_bottom - picker_top - 1, name);
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg)
      write_text(picker_left + 1 + cell_width * bg, picker_top + 1 + fg, " x ",
                 static_cast<std::uint8_t>(bg << 4 | fg));
  // The marker: a frame of 5 x 3 round the chosen cell.
  draw_frame(picker_left + 1 + cell_width * background, picker_top + 1 + foreground, cell_width, 1, "", palette.bar);
}

// Picks element `element` of `area`; true when Enter stored another colour.
bool pick_colour(ColourSet& working, int area, int item) {
  const int element = element_index(area, item);
  // A reference into the working set, so the assignment on Enter is the only thing that changes
  // it.
  std::uint8_t& colour = working[static_cast<std::size_t>(element)];
  const std::uint8_t old = colour;
  const int old_background = (old >> 4) & 0x07;
  int foreground = old & 0x0F, background = old_background;
  // The picker offers eight backgrounds; bit 7 (blink or a bright
  // background on the IDE's screen) stays as it was unless the user picks
  // another background.
  auto picked = [&] {
    // With an old colour of 0x9E (background 1, bit 7 set), foreground 15 gives 0x9F, while
    // background 2 gives 0x2F. Returning to background 1 brings the bit back.
    const int kept_bit_7 = background == old_background ? old & 0x80 : 0;
    return static_cast<std::uint8_t>(kept_bit_7 | background << 4 | foreground);
  };
  const std::string_view name =
      menus[static_cast<std::size_t>(areas_menu + area)].texts[static_cast<std::size_t>(item)];
  const SavedCells under = save_cells(picker_left, picker_top, picker_right, picker_bottom);
  const SavedCells status = save_cells(1, status_row, screen_columns, status_row);
  const Hint hints[] = {
      {hint_glyph::all_arrows, "-select color"}, {hint_glyph::enter, "-accept"}, {"ESC", "-back to previous menu"}};
  show_hints(hints);
  bool accepted = false;
  for (;;) {
    draw_picker(name, foreground, background);
    const KeyPress key = read_key();
    // Extended keys give 0, which matches none of the control characters tested below.
    const std::uint8_t c = key.extended() ? 0 : key.ch;
    if ((key.extended() && key.scan == scan_code::up) || c == ctrl('E')) {
      // Adding 15 steps back by one without going negative: 0 becomes 15.
      foreground = (foreground + 15) % 16;
    } else if ((key.extended() && key.scan == scan_code::down) || c == ctrl('X')) {
      foreground = (foreground + 1) % 16;
    } else if ((key.extended() && key.scan == scan_code::left) || c == ctrl('S')) {
      background = (background + 7) % 8;
    } else if ((key.extended() && key.scan == scan_code::right) || c == ctrl('D')) {
      background = (background + 1) % 8;
    } else if ((key.extended() && (key.scan == scan_code::pgup || key.scan == scan_code::pgdn)) || c == ctrl('R') ||
               c == ctrl('C')) {
      // Adding 8 switches between the two halves of the foregrounds, 3 to 11 and back to 3, so
      // both directions are the same step.
      foreground = (foreground + 8) % 16;
    } else if (c == enter_key) {
      colour = picked();
      accepted = true;
      break;
    } else if (c == esc_key) {
      break;
    } else {
      continue;
    }
    // While keys are queued the preview is skipped, so a held arrow key does not lag; the picker
    // itself still follows.
    if (!key_waiting()) recolour_preview(area, element, picked());
  }
  // After Esc this puts the old colour back in the preview; after Enter it also catches up on any
  // repaint skipped above.
  recolour_preview(area, element, colour);
  restore_cells(under);
  restore_cells(status);
  // Enter on the unchanged colour counts as no change, so it does not mark the settings as
  // modified.
  return accepted && colour != old;
}

// --- Customising ------------------------------------------------------------

// Area `area`'s element menu, placed two columns right and two rows below
// menu 30 and at least as wide as it less one.
bool customise_area(ColourSet& working, int area) {
  // Area 1 has menu 31 and area 12 has menu 42.
  const int number = areas_menu + area;
  Menu& elements = menus[static_cast<std::size_t>(number)];
  const Menu& areas = menus[areas_menu];
  // Computed from menu 30 each time, so repeated visits do not shift the menu, although the shared
  // table is changed.
  elements.left = areas.left + 2;
  elements.top = areas.top + 2;
  if (elements.width < areas.width - 1) elements.width = areas.width - 1;
  const SavedCells under_preview = save_preview_place();
  draw_preview(area, working);
  show_menu(number);
  const Hint hints[] = {{hint_glyph::up_down, "-select"}, {hint_glyph::enter, "-change"}, {"ESC", "-exit"}};
  show_hints(hints);
  bool changed = false;
  for (;;) {
    const int item = use_menu(number);
    if (item == menu_escaped) break;
    // The call must stand left of the ||: the other way round, the picker would no longer open
    // after the first change.
    changed = pick_colour(working, area, item) || changed;
  }
  erase_menu(number);
  restore_cells(under_preview);
  return changed;
}

// Edits gather in `working` across areas. Esc only leaves a menu and undoes nothing, so a colour
// accepted in the picker is stored once menu 30 is left.
bool customise(ColourSet& working) {
  show_menu(areas_menu);
  bool changed = false;
  for (;;) {
    const int area = use_menu(areas_menu);
    if (area == menu_escaped) break;
    changed = customise_area(working, area) || changed;
  }
  erase_menu(areas_menu);
  return changed;
}

// --- The tour ---------------------------------------------------------------

// The set's previews area by area; true for Enter (install it).
bool tour(const ColourSet& working, int item) {
  const KeptBar chosen(colours_menu, item);
  const SavedCells status = save_cells(1, status_row, screen_columns, status_row);
  const Hint hints[] = {
      {"PgUp-PgDn", "-preview colors"}, {hint_glyph::enter, "-install this color set"}, {"ESC", "-exit color tour"}};
  show_hints(hints);
  const SavedCells under_preview = save_preview_place();
  int area = 1;
  draw_preview(area, working);
  bool install = false;
  for (;;) {
    const KeyPress key = read_key();
    const std::uint8_t c = key.extended() ? 0 : key.ch;
    const bool next = key.extended()
                          ? key.scan == scan_code::pgdn || key.scan == scan_code::right || key.scan == scan_code::down
                          : c == ctrl('C') || c == ctrl('D') || c == ctrl('X');
    const bool previous = key.extended()
                              ? key.scan == scan_code::pgup || key.scan == scan_code::left || key.scan == scan_code::up
                              : c == ctrl('R') || c == ctrl('S') || c == ctrl('E');
    if (next) {
      // Wraps forward: 11 goes to 12, and 12 to 1.
      area = area % colour_area_count + 1;
    } else if (previous) {
      // Wraps backward: 1 gives (1 + 12 - 2) % 12 + 1 = 12, and 2 gives 1.
      area = (area + colour_area_count - 2) % colour_area_count + 1;
    } else if (c == enter_key || c == esc_key) {
      install = c == enter_key;
      break;
    } else {
      continue;
    }
    // The area has already advanced, so with several keys queued the intermediate previews are
    // passed over.
    if (!key_waiting()) draw_preview(area, working);
  }
  restore_cells(under_preview);
  restore_cells(status);
  return install;
}

}  // namespace

// Returns views, not copies: writing through them changes the settings at once. The order must
// follow the fields of ColourBlocks, and each block must be at least as long as the part taken.
ColourBlocks settings_colour_blocks() {
  return {iface_block(3).first<menu_table_size>(),    iface_block(4).first<window_table_size>(),
          iface_block(11).first<menu_table_size>(),   iface_block(12).first<menu_table_size>(),
          iface_block(13).first<window_table_size>(), iface_block(14).first<window_table_size>()};
}

void colour_menu(bool& modified) {
  const ColourBlocks blocks = settings_colour_blocks();
  // Read once, so that loading and storing use the same kind's tables.
  const DisplayKind kind = display_kind();
  const CursorState cursor = save_cursor();
  hide_cursor();
  show_menu(colours_menu);
  for (;;) {
    const int item = use_menu(colours_menu);
    if (item == menu_escaped) break;
    // Built-in sets come in stored order and need converting, whereas load_colours already returns
    // editing order. The copy is made afresh for each choice, so a set left with Esc leaves no
    // trace.
    ColourSet working = item == customise_item ? load_colours(blocks, kind)
                                               : editing_order(kind_colours(builtin_colour_set(item - 2), kind));
    const bool store = item == customise_item ? customise(working) : tour(working, item);
    if (store) {
      store_colours(blocks, kind, working);
      // Only ever set, so changes noted earlier by the caller are kept.
      modified = true;
    }
  }
  erase_menu(colours_menu);
  restore_cursor(cursor);
}

}  // namespace zq
