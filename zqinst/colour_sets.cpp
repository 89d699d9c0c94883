// The three built-in colour sets and the five preview images of the IDE
// screen that the colour editor shows them on.
#include <algorithm>
#include <string_view>

#include "colours.h"

namespace zq {

namespace {

// A set's colours per area, element by element as menus 31 to 42 list them.
using AreaColours = std::array<std::uint8_t, 9>;
using SetPalette = std::array<AreaColours, colour_area_count>;

// Colour: blue edit and message windows, a light grey menu bar, cyan
// pull-downs and white pop-ups.
constexpr SetPalette default_colours = {{
    {0x70, 0x74, 0x20},                                      // A: Main menu
    {0x30, 0x30, 0x3F, 0x1F, 0x38},                          // B: Pulldown menu
    {0x70, 0x70, 0x74, 0x1F, 0x78, 0x71},                    // C: Pop-up menus
    {0x17, 0x17, 0x1F, 0x1E, 0x71, 0x1B, 0x4F, 0x4E, 0x3F},  // D: Edit
    {0x17, 0x17, 0x1F, 0x1F, 0x30, 0x2F, 0x1E},              // E: Message/Watch
    {0x71, 0x70, 0x70, 0x7F},                                // F: Compiler status
    {0x3F, 0x3F, 0x30, 0x1F},                                // G: Input box
    {0x4F, 0x4F, 0x4F, 0x4E},                                // H: Error box
    {0x5F, 0x5F, 0x5F, 0x5E},                                // I: Verify box
    {0x3F, 0x3F, 0x30, 0x1F},                                // J: Directory box
    {0x31, 0x3F, 0x30, 0x3F, 0x1E},                          // K: Help
    {0x70, 0x74, 0x71},                                      // L: Status line
}};

// Colour: everything on cyan and blue.
constexpr SetPalette turquoise_colours = {{
    {0x30, 0x34, 0x1B},
    {0x3F, 0x30, 0x3E, 0x1F, 0x38},
    {0x3F, 0x30, 0x3E, 0x1F, 0x38, 0x3F},
    {0x3B, 0x3B, 0x3F, 0x3F, 0x1F, 0x30, 0x4F, 0x5F, 0x1E},
    {0x1B, 0x1B, 0x1F, 0x1B, 0x3F, 0x2F, 0x1E},
    {0x1F, 0x1B, 0x1B, 0x1E},
    {0x1F, 0x1B, 0x1B, 0x3F},
    {0x4F, 0x4F, 0x4F, 0x4E},
    {0x1F, 0x1B, 0x1B, 0x1E},
    {0x1F, 0x1B, 0x1B, 0x3F},
    {0x1F, 0x1B, 0x1B, 0x1E, 0x3F},
    {0x30, 0x3F, 0x31},
}};

// Colour, the older style: windows on black, grey menus.
constexpr SetPalette version_1_colours = {{
    {0x70, 0x71, 0x0F},
    {0x07, 0x07, 0x0F, 0x70, 0x08},
    {0x07, 0x07, 0x0F, 0x70, 0x08, 0x0F},
    {0x07, 0x07, 0x0F, 0x0E, 0x70, 0x0F, 0x0C, 0x4F, 0x1F},
    {0x07, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x0E},
    {0x0F, 0x07, 0x07, 0x0F},
    {0x0F, 0x07, 0x07, 0x70},
    {0x0C, 0x0C, 0x07, 0x0F},
    {0x0F, 0x07, 0x07, 0x0F},
    {0x0F, 0x07, 0x07, 0x70},
    {0x0F, 0x07, 0x07, 0x0F, 0x70},
    {0x70, 0x71, 0x74},
}};

// Monochrome: normal, bright, reverse and underline (0x01, 0x09); every
// set has the same.
constexpr SetPalette monochrome_colours = {{
    {0x07, 0x0F, 0x70},
    {0x07, 0x07, 0x0F, 0x70, 0x01},
    {0x07, 0x07, 0x0F, 0x70, 0x01, 0x0F},
    {0x07, 0x07, 0x0F, 0x07, 0x70, 0x0F, 0x0F, 0x09, 0x70},
    {0x07, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x0F},
    {0x0F, 0x07, 0x07, 0x0F},
    {0x0F, 0x07, 0x07, 0x70},
    {0x0F, 0x07, 0x07, 0x0F},
    {0x0F, 0x07, 0x07, 0x0F},
    {0x0F, 0x07, 0x07, 0x70},
    {0x0F, 0x07, 0x07, 0x0F, 0x70},
    {0x70, 0x0F, 0x70},
}};

// Black and white: as monochrome, with no underline.
constexpr SetPalette black_and_white_colours = {{
    {0x07, 0x0F, 0x70},
    {0x07, 0x07, 0x0F, 0x70, 0x07},
    {0x07, 0x07, 0x0F, 0x70, 0x07, 0x0F},
    {0x07, 0x07, 0x0F, 0x07, 0x70, 0x0F, 0x0F, 0x0F, 0x70},
    {0x07, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x0F},
    {0x0F, 0x07, 0x07, 0x0F},
    {0x0F, 0x07, 0x07, 0x70},
    {0x0F, 0x07, 0x07, 0x0F},
    {0x0F, 0x07, 0x07, 0x0F},
    {0x0F, 0x07, 0x07, 0x70},
    {0x0F, 0x07, 0x07, 0x0F, 0x70},
    {0x70, 0x0F, 0x70},
}};

// A working set from a palette: bytes no element uses take the area's
// first colour; groups 13 and 14 are copies of group 3.
ColourSet working_set(const SetPalette& palette) {
  ColourSet working{};
  for (int area = 1; area <= colour_area_count; ++area) {
    const AreaColours& colours = palette[static_cast<std::size_t>(area - 1)];
    for (int byte = 0; byte < colour_group_size; ++byte)
      working[static_cast<std::size_t>((area - 1) * colour_group_size + byte)] = colours[0];
    for (int item = 1; item <= element_count(area); ++item)
      working[static_cast<std::size_t>(element_index(area, item))] = colours[static_cast<std::size_t>(item - 1)];
  }
  mirror_group_3(working);
  for (int byte = 2; byte < colour_group_size; ++byte)
    working[static_cast<std::size_t>(14 * colour_group_size + byte)] = palette[3][3];
  return working;
}

FullColourSet full_set(const SetPalette& colour) {
  FullColourSet full{};
  const SetPalette* kinds[] = {&colour, &monochrome_colours, &black_and_white_colours};
  for (std::size_t kind = 0; kind < 3; ++kind) {
    const ColourSet stored = stored_order(working_set(*kinds[kind]));
    std::copy_n(stored.begin(), menu_table_size, full.begin() + static_cast<std::ptrdiff_t>(kind * menu_table_size));
    std::copy_n(stored.begin() + menu_table_size, window_table_size,
                full.begin() + static_cast<std::ptrdiff_t>(3 * menu_table_size + kind * window_table_size));
  }
  return full;
}

// Drawing the previews: text with the code of one element, boxes.
constexpr char normal_code = ' ';
constexpr char code_of(int area, int item) { return static_cast<char>(first_element_code + element_index(area, item)); }
enum Area { A = 1, B, C, D, E, F, G, H, I, J, K, L };

struct Frame {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr Frame single_frame = {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
constexpr Frame double_frame = {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};

class Painter {
 public:
  constexpr void text(int row, int column, std::string_view text, char code) {
    for (char c : text) put(row, column++, c, code);
  }
  constexpr void text(int row, int column, std::string_view text, int area, int item) {
    this->text(row, column, text, code_of(area, item));
  }
  // A menu item: its first letter in one element, the rest in another.
  constexpr void item(int row, int column, std::string_view text, int area, int first_letter, int rest) {
    put(row, column, text[0], code_of(area, first_letter));
    this->text(row, column + 1, text.substr(1), area, rest);
  }
  constexpr void fill(int row, int column, int width, char c, char code) {
    for (int i = 0; i < width; ++i) put(row, column + i, c, code);
  }
  // A box over rows top..bottom and columns left..right, its interior
  // blank in `interior`, its title centred in the top border.
  constexpr void box(int top, int left, int bottom, int right, const Frame& frame, char border, char interior,
                     std::string_view title = {}, char title_code = normal_code) {
    put(top, left, frame.top_left, border);
    fill(top, left + 1, right - left - 1, frame.horizontal, border);
    put(top, right, frame.top_right, border);
    for (int row = top + 1; row < bottom; ++row) {
      put(row, left, frame.vertical, border);
      fill(row, left + 1, right - left - 1, ' ', interior);
      put(row, right, frame.vertical, border);
    }
    put(bottom, left, frame.bottom_left, border);
    fill(bottom, left + 1, right - left - 1, frame.horizontal, border);
    put(bottom, right, frame.bottom_right, border);
    if (!title.empty()) text(top, left + (right - left + 1 - static_cast<int>(title.size())) / 2, title, title_code);
  }
  // The IDE's main menu bar on the top row, `selected` under the bar.
  constexpr void menu_bar(std::string_view selected) {
    fill(0, 0, preview_columns, ' ', code_of(A, 1));
    int column = 1;
    for (std::string_view name : {"File", "Edit", "Run", "Compile", "Project", "Options"}) {
      if (name == selected) {
        text(0, column - 1, " ", A, 3);
        text(0, column, name, A, 3);
        text(0, column + static_cast<int>(name.size()), " ", A, 3);
      } else {
        item(0, column, name, A, 2, 1);
      }
      column += static_cast<int>(name.size()) + 2;
    }
  }
  // The IDE's status line on the bottom row.
  constexpr void status_line() {
    const int row = preview_rows - 1;
    fill(row, 0, preview_columns, ' ', code_of(L, 1));
    int column = 1;
    for (std::string_view key : {"F1", "F5", "F9", "F10"}) {
      text(row, column, key, L, 2);
      column += static_cast<int>(key.size());
      const std::string_view what = key == "F1" ? "-Help" : key == "F5" ? "-Zoom" : key == "F9" ? "-Make" : "-Menu";
      text(row, column, what, L, 1);
      column += static_cast<int>(what.size()) + 1;
    }
    text(row, preview_columns - 5, "CAPS", L, 3);
  }
  constexpr const PreviewImage& image() const { return image_; }

 private:
  constexpr void put(int row, int column, char c, char code) {
    if (row < 0 || row >= preview_rows || column < 0 || column >= preview_columns) return;
    image_.text[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = c;
    image_.codes[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = code;
  }
  PreviewImage image_ = blank();
  static constexpr PreviewImage blank() {
    PreviewImage image{};
    for (auto& row : image.text) row.fill(' ');
    for (auto& row : image.codes) row.fill(normal_code);
    return image;
  }
};

// The menus: main menu, the Options pull-down, the memory model pop-up and
// the directory box.
constexpr PreviewImage menus_preview() {
  Painter p;
  p.menu_bar("Options");
  p.box(1, 27, 9, 42, single_frame, code_of(B, 1), code_of(B, 2));
  const std::string_view pulldown[] = {"Compiler", "Linker",       "Environment", "Directories",
                                       "Args",     "Save options", "Load options"};
  for (int i = 0; i < 7; ++i) p.item(2 + i, 29, pulldown[i], B, 3, 2);
  p.fill(2, 28, 14, ' ', code_of(B, 4));
  p.text(2, 29, pulldown[0], B, 4);
  p.text(6, 29, pulldown[4], B, 5);
  p.box(2, 12, 10, 25, single_frame, code_of(C, 1), code_of(C, 2), " Model ", code_of(C, 6));
  const std::string_view models[] = {"Tiny", "Small", "Medium", "Compact", "Large", "Huge", "Flat"};
  for (int i = 0; i < 7; ++i) p.item(3 + i, 14, models[i], C, 3, 2);
  p.fill(4, 13, 12, ' ', code_of(C, 4));
  p.text(4, 14, models[1], C, 4);
  p.text(9, 14, models[6], C, 5);
  p.box(10, 1, 14, 26, double_frame, code_of(J, 2), code_of(J, 3), " Directory ", code_of(J, 1));
  p.text(11, 3, "C:\\WORK\\*.C", J, 3);
  p.text(12, 3, "MAIN.C", J, 3);
  p.text(12, 11, "UTIL.C ", J, 4);
  p.text(12, 19, "IO.C", J, 3);
  p.text(13, 3, "LIST.C  TEST.C  ..\\", J, 3);
  return p.image();
}

// The edit window, an inactive second edit window below it.
constexpr PreviewImage edit_preview() {
  Painter p;
  p.menu_bar("Edit");
  p.box(1, 0, 12, 42, double_frame, code_of(D, 1), code_of(D, 4), " Edit ", code_of(D, 3));
  p.fill(2, 1, 41, ' ', code_of(D, 6));
  p.text(2, 2, "Line 7   Col 9   Insert Indent  MAIN.C", D, 6);
  p.text(3, 2, "#include <stdio.h>", D, 4);
  p.text(4, 2, "int main(void)", D, 4);
  p.text(5, 2, "{", D, 4);
  p.text(6, 4, "int count = 0;", D, 5);
  p.fill(7, 1, 41, ' ', code_of(D, 8));
  p.text(7, 4, "while (count < 10)", D, 8);
  p.fill(8, 1, 41, ' ', code_of(D, 9));
  p.text(8, 6, "printf(\"%d\\n\", count++);", D, 9);
  p.text(9, 4, "return 0;", D, 4);
  p.text(10, 2, "}", D, 4);
  p.fill(11, 1, 41, ' ', code_of(D, 7));
  p.text(11, 2, "Error: Unexpected end of file", D, 7);
  p.box(13, 0, 15, 42, double_frame, code_of(D, 1), code_of(D, 4), " UTIL.C ", code_of(D, 2));
  p.fill(14, 1, 41, ' ', code_of(D, 4));
  p.text(14, 2, "/* helpers */", D, 4);
  return p.image();
}

// The message and watch windows under an edit window.
constexpr PreviewImage message_preview() {
  Painter p;
  p.menu_bar("Compile");
  p.box(1, 0, 5, 42, double_frame, code_of(D, 1), code_of(D, 4), " Edit ", code_of(D, 2));
  p.text(2, 2, "int main(void)", D, 4);
  p.fill(3, 1, 41, ' ', code_of(E, 6));
  p.text(3, 2, "  prinf(\"hello\\n\");", E, 6);
  p.text(4, 2, "}", D, 4);
  p.box(6, 0, 10, 42, double_frame, code_of(E, 1), code_of(E, 4), " Message ", code_of(E, 3));
  p.text(7, 2, "Compiling MAIN.C:", E, 4);
  p.fill(8, 1, 41, ' ', code_of(E, 5));
  p.text(8, 1, "\x10", E, 7);
  p.text(8, 2, "Warning MAIN.C 3: Call to 'prinf'", E, 5);
  p.text(9, 2, "Linking MAIN.EXE:", E, 4);
  p.box(11, 0, 13, 42, double_frame, code_of(E, 1), code_of(E, 4), " Watch ", code_of(E, 2));
  p.text(12, 2, "count: 10", E, 4);
  p.status_line();
  return p.image();
}

// The compiler status box beside a help window.
constexpr PreviewImage status_and_help_preview() {
  Painter p;
  p.menu_bar("Compile");
  p.box(2, 0, 10, 20, double_frame, code_of(F, 2), code_of(F, 3), " Compiling ", code_of(F, 1));
  p.text(3, 2, "Main file:", F, 3);
  p.text(4, 2, "MAIN.C", F, 4);
  p.text(5, 2, "Lines:", F, 3);
  p.text(5, 15, "128", F, 4);
  p.text(6, 2, "Warnings:", F, 3);
  p.text(6, 17, "1", F, 4);
  p.text(7, 2, "Errors:", F, 3);
  p.text(7, 17, "0", F, 4);
  p.text(9, 4, "Press any key", F, 4);
  p.box(1, 22, 13, 42, double_frame, code_of(K, 2), code_of(K, 3), " Help ", code_of(K, 1));
  p.text(2, 24, "printf: sends", K, 3);
  p.text(3, 24, "formatted output", K, 3);
  p.text(4, 24, "to stdout.", K, 3);
  p.text(6, 24, "See also:", K, 3);
  p.text(7, 25, "cprintf", K, 5);
  p.text(8, 25, "fprintf", K, 4);
  p.text(9, 25, "sprintf", K, 4);
  p.text(10, 25, "vprintf", K, 4);
  p.text(12, 24, "Index", K, 4);
  p.status_line();
  return p.image();
}

// The input, error and verify boxes over the status line.
constexpr PreviewImage boxes_preview() {
  Painter p;
  p.menu_bar("File");
  p.box(1, 6, 4, 36, double_frame, code_of(G, 2), code_of(G, 3), " Load File Name ", code_of(G, 1));
  p.text(2, 8, "File name:", G, 3);
  p.fill(3, 8, 27, ' ', code_of(G, 4));
  p.text(3, 8, "C:\\WORK\\MAIN.C", G, 4);
  p.box(5, 2, 8, 40, double_frame, code_of(H, 2), code_of(H, 3), " Error ", code_of(H, 1));
  p.text(6, 4, "Unable to open file MAIN.OBJ", H, 3);
  p.text(7, 4, "Press ESC", H, 4);
  p.box(9, 6, 12, 36, double_frame, code_of(I, 2), code_of(I, 3), " Verify ", code_of(I, 1));
  p.text(10, 8, "MAIN.C not saved. Save?", I, 3);
  p.text(11, 8, "(Y/N)", I, 4);
  p.status_line();
  return p.image();
}

constexpr std::array<PreviewImage, 5> previews = {
    menus_preview(), edit_preview(), message_preview(), status_and_help_preview(), boxes_preview(),
};

}  // namespace

const FullColourSet& builtin_colour_set(int number) {
  static const std::array<FullColourSet, 3> sets = {full_set(default_colours), full_set(turquoise_colours),
                                                    full_set(version_1_colours)};
  return sets[static_cast<std::size_t>(number)];
}

const PreviewImage& preview_image(int number) { return previews[static_cast<std::size_t>(number)]; }

}  // namespace zq
