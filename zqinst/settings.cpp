// The settings behind the menus: which value each leaf of the tree edits,
// how it is encoded and shown, which items the executable's missing codes
// disable, and the handlers that run the value menus.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "area.h"
#include "menu_tree.h"
#include "menus.h"
#include "screen.h"

namespace zq {

namespace {

// What choosing a leaf does to its value.
enum class LeafKind : std::uint8_t {
  choice,           // a submenu whose item n stores n - 1
  toggle,           // 0 becomes 1, anything else 0
  inverted_toggle,  // the same, shown "On " for 0
  cycle,            // value + 1, back to 0 after the last
  text,             // the string editor
  number,           // the number prompt; a paired text slot gets the decimal text
  editor_bit,       // one bit of the editor option word (interface code 2)
  screen_size,      // menu 22: item 1 stores 25, item 2 stores 50
  clear_project,    // the project name's slot filled with zeros
};

// The name completed after a text changes: none, or a base and an extension.
struct Completion {
  std::string_view base, extension;
  bool applies = false;
};
constexpr Completion no_completion{};
constexpr Completion primary_file{"NONAME", ".C", true};
constexpr Completion project_file{"", ".PRJ", true};
constexpr Completion pick_file{"ZQPICK", ".PCK", true};
constexpr std::size_t completion_limit = 79;

// The number prompt's texts: a name in the general form, or one of the two
// own forms.
enum class NumberForm : std::uint8_t { named, tab_size, buffer_size };

struct Leaf {
  int menu, item;
  LeafKind kind;
  int code;  // a configuration code, or an interface code with `iface`
  bool iface = false;
  bool wide = false;                        // a 16-bit value
  std::array<std::string_view, 6> words{};  // the value's display by value; toggles without words: "On "/"Off"
  int values = 0;                           // how many values a choice or a cycle has
  int opens = 0;                            // the submenu of a choice
  // text
  int max_length = 0;
  std::string_view prompt{};
  Completion completion = no_completion;
  int shown_chars = 0;  // 0: as far as the menu's border
  // number
  int low = 0, high = 0;
  NumberForm form = NumberForm::named;
  int text_code = 0;      // the paired text slot, 0 for none
  int text_width = 0;     // the paired text right-aligned in so many characters (0: plain)
  int shown_width = 0;    // the value right-aligned in so many columns (0: plain)
  std::uint16_t bit = 0;  // editor_bit
};

constexpr std::array<std::string_view, 6> no_words{};

constexpr Leaf toggle(int menu, int item, int code, std::array<std::string_view, 6> words = no_words) {
  return {.menu = menu, .item = item, .kind = LeafKind::toggle, .code = code, .words = words};
}
constexpr Leaf wide_toggle(int menu, int item, int code, bool iface = false) {
  return {.menu = menu, .item = item, .kind = LeafKind::toggle, .code = code, .iface = iface, .wide = true};
}
constexpr Leaf choice(int menu, int item, int code, bool wide, int opens, std::array<std::string_view, 6> words,
                      int values) {
  return {.menu = menu,
          .item = item,
          .kind = LeafKind::choice,
          .code = code,
          .wide = wide,
          .words = words,
          .values = values,
          .opens = opens};
}
constexpr Leaf cycle(int menu, int item, int code, std::array<std::string_view, 6> words) {
  return {.menu = menu, .item = item, .kind = LeafKind::cycle, .code = code, .words = words, .values = 3};
}
constexpr Leaf text(int menu, int item, int code, int max_length, std::string_view prompt,
                    Completion completion = no_completion, int shown_chars = 0) {
  return {.menu = menu,
          .item = item,
          .kind = LeafKind::text,
          .code = code,
          .max_length = max_length,
          .prompt = prompt,
          .completion = completion,
          .shown_chars = shown_chars};
}
constexpr Leaf number(int menu, int item, int code, int low, int high, std::string_view name, int text_code,
                      int shown_width) {
  return {.menu = menu,
          .item = item,
          .kind = LeafKind::number,
          .code = code,
          .prompt = name,
          .low = low,
          .high = high,
          .text_code = text_code,
          .text_width = 2,
          .shown_width = shown_width};
}
constexpr Leaf editor_bit(int item, std::uint16_t bit) {
  return {.menu = 21, .item = item, .kind = LeafKind::editor_bit, .code = 2, .iface = true, .wide = true, .bit = bit};
}

constexpr std::array<std::string_view, 6> on_off{"Off", "On "};

// Every leaf of the tree. Menu 17's codes are those of the Code kind; the
// Data and BSS kinds add 3 and 6.
// clang-format off
constexpr Leaf leaves[] = {
    text(2, 1, 321, 79, "Primary C file", primary_file),
    text(3, 1, 303, 79, "Project file", project_file, 11),
    choice(3, 2, 13, true, 4, {"Warnings    ", "Errors      ", "Fatal errors", "Link        "}, 4),
    {.menu = 3, .item = 3, .kind = LeafKind::toggle, .code = 20, .wide = true},
    {.menu = 3, .item = 4, .kind = LeafKind::clear_project, .code = 303},
    text(5, 5, 317, 127, "Args"),
    choice(6, 1, 8, false, 7, {"Tiny   ", "Small  ", "Medium ", "Compact", "Large  ", "Huge   "}, 6),
    text(6, 2, 307, 127, "Macros ", no_completion, 6),
    toggle(8, 1, 219, {"C     ", "Pascal"}),
    toggle(8, 2, 200, {"8088/8086  ", "80186/80286"}),
    cycle(8, 3, 202, {"None      ", "Emulation ", "8087/80287"}),
    toggle(8, 4, 204, {"Signed  ", "Unsigned"}),
    toggle(8, 5, 201, {"Byte", "Word"}),
    toggle(8, 6, 226),
    toggle(8, 7, 222),
    toggle(8, 8, 220),
    toggle(8, 9, 213),
    wide_toggle(8, 10, 23),
    toggle(8, 11, 215),
    toggle(9, 1, 216, {"Size ", "Speed"}),
    toggle(9, 2, 221),
    toggle(9, 3, 218),
    toggle(9, 4, 217),
    number(10, 1, 210, 1, 32, "Identifier length", 304, 2),
    toggle(10, 2, 205),
    toggle(10, 3, 203),
    number(11, 1, 208, 0, 100, "Errors      ", 305, 3),
    number(11, 2, 209, 0, 100, "Warnings    ", 306, 2),
    {.menu = 11, .item = 3, .kind = LeafKind::inverted_toggle, .code = 207},
    toggle(12, 1, 102), toggle(12, 2, 103), toggle(12, 3, 104), toggle(12, 4, 105), toggle(12, 5, 107),
    toggle(12, 6, 115), toggle(12, 7, 128),
    toggle(13, 1, 100), toggle(13, 2, 106), toggle(13, 3, 111), toggle(13, 4, 112), toggle(13, 5, 114),
    toggle(13, 6, 122), toggle(13, 7, 124), toggle(13, 8, 133),
    toggle(14, 1, 113), toggle(14, 2, 116), toggle(14, 3, 117), toggle(14, 4, 108), toggle(14, 5, 109),
    toggle(14, 6, 118), toggle(14, 7, 120),
    toggle(15, 1, 101), toggle(15, 2, 110), toggle(15, 3, 119), toggle(15, 4, 121), toggle(15, 5, 127),
    toggle(15, 6, 126),
    text(17, 1, 308, 30, " segment name"),
    text(17, 2, 309, 30, " group name"),
    text(17, 3, 310, 30, " class name"),
    choice(18, 1, 4, false, 19, {"Off     ", "Segments", "Publics ", "Detailed"}, 4),
    toggle(18, 2, 5),
    toggle(18, 3, 6),
    wide_toggle(18, 4, 24),
    toggle(18, 5, 130),
    toggle(18, 6, 132),
    toggle(18, 7, 206),
    {.menu = 20, .item = 1, .kind = LeafKind::cycle, .code = 3, .wide = true,
     .words = {"Off         ", "All Files   ", "Current File"}, .values = 3},
    wide_toggle(20, 2, 14),
    wide_toggle(20, 3, 18),
    wide_toggle(20, 4, 1),
    wide_toggle(20, 5, 2),
    wide_toggle(20, 6, 9),
    wide_toggle(20, 7, 10, true),
    {.menu = 20, .item = 8, .kind = LeafKind::screen_size, .code = 19, .wide = true, .opens = 22},
    editor_bit(1, 0x0001),
    editor_bit(2, 0x0002),
    editor_bit(3, 0x0008),
    editor_bit(4, 0x0400),
    editor_bit(5, 0x0800),
    {.menu = 21, .item = 6, .kind = LeafKind::number, .code = 17, .low = 2, .high = 16, .form = NumberForm::tab_size,
     .text_code = 318},
    {.menu = 21, .item = 7, .kind = LeafKind::number, .code = 15, .iface = true, .wide = true, .low = 20000,
     .high = 65534, .form = NumberForm::buffer_size, .shown_width = 5},
    wide_toggle(21, 8, 16, true),
    text(23, 1, 301, 127, "Include directories"),
    text(23, 2, 302, 127, "Library directories"),
    text(23, 3, 300, 79, "Output directory"),
    text(23, 4, 320, 79, "Vexel C directory"),
    text(23, 5, 319, 79, "Pick file name", pick_file),
    choice(24, 1, 21, true, 26, {"None  ", "Smart ", "Always"}, 3),
    choice(24, 2, 22, true, 25, {"On        ", "Standalone", "None      "}, 3),
};
// clang-format on

// Items that open another menu of the tree (menu 16's items open menu 17).
struct Branch {
  int menu, item, opens;
};
// clang-format off
constexpr Branch branches[] = {
    {3, 2, 4},   {5, 1, 6},   {5, 2, 18},  {5, 3, 20},  {5, 4, 23},  {6, 3, 8},   {6, 4, 9},
    {6, 5, 10},  {6, 6, 11},  {6, 7, 16},  {11, 4, 12}, {11, 5, 13}, {11, 6, 14}, {11, 7, 15},
    {16, 1, 17}, {16, 2, 17}, {16, 3, 17}, {20, 9, 21},
};
// clang-format on

// The item each code disables when the executable lacks it; the warning
// toggles 100 to 133 of menus 12 to 15 disable their own items as well.
struct Availability {
  int code;
  bool iface;
  int menu, item;
};
// clang-format off
constexpr Availability availability[] = {
    {1, true, 1, 5},    {8, true, 1, 5},    {2, true, 20, 9},   {3, true, 1, 7},    {4, true, 1, 7},
    {11, true, 1, 7},   {12, true, 1, 7},   {13, true, 1, 7},   {14, true, 1, 7},   {5, true, 1, 8},
    {6, true, 1, 6},    {7, true, 1, 6},    {10, true, 20, 7},  {15, true, 21, 7},  {16, true, 21, 8},
    {1, false, 20, 4},  {2, false, 20, 5},  {3, false, 20, 1},  {4, false, 18, 1},  {5, false, 18, 2},
    {6, false, 18, 3},  {8, false, 6, 1},   {9, false, 20, 6},  {13, false, 3, 2},  {14, false, 20, 2},
    {17, false, 21, 6}, {18, false, 20, 3}, {19, false, 20, 8}, {20, false, 3, 3},  {21, false, 24, 1},
    {22, false, 24, 2}, {23, false, 8, 10}, {24, false, 18, 4}, {130, false, 18, 5}, {132, false, 18, 6},
    {133, false, 13, 8}, {200, false, 8, 2}, {201, false, 8, 5}, {202, false, 8, 3}, {203, false, 10, 3},
    {204, false, 8, 4}, {205, false, 10, 2}, {206, false, 18, 7}, {207, false, 11, 3}, {208, false, 11, 1},
    {209, false, 11, 2}, {210, false, 10, 1}, {213, false, 8, 9}, {215, false, 8, 11}, {216, false, 9, 1},
    {217, false, 9, 4}, {218, false, 9, 3}, {219, false, 8, 1}, {220, false, 8, 8}, {221, false, 9, 2},
    {222, false, 8, 7}, {226, false, 8, 6}, {300, false, 23, 3}, {301, false, 23, 1}, {302, false, 23, 2},
    {303, false, 3, 1}, {304, false, 10, 1}, {305, false, 11, 1}, {306, false, 11, 2}, {307, false, 6, 2},
    {308, false, 16, 1}, {309, false, 16, 1}, {310, false, 16, 1}, {311, false, 16, 2}, {312, false, 16, 2},
    {313, false, 16, 2}, {314, false, 16, 3}, {315, false, 16, 3}, {316, false, 16, 3}, {317, false, 5, 5},
    {319, false, 23, 5}, {320, false, 23, 4}, {321, false, 2, 1},
};
// clang-format on

// Menus whose handlers work on copies of their values and store them back on Esc.
constexpr int local_copy_menus[] = {8, 9, 12, 13, 14, 15, 18, 20, 21};

// The kind of segment menu 17 is open for: 1 Code, 2 Data, 3 BSS.
int segment_kind = 1;
constexpr std::string_view segment_words[] = {"Code", "Data", "BSS"};

const Leaf* leaf_of(int menu, int item) {
  for (const Leaf& leaf : leaves)
    if (leaf.menu == menu && leaf.item == item) return &leaf;
  return nullptr;
}

int branch_of(int menu, int item) {
  for (const Branch& branch : branches)
    if (branch.menu == menu && branch.item == item) return branch.opens;
  return 0;
}

int code_of(const Leaf& leaf) { return leaf.menu == 17 ? leaf.code + 3 * (segment_kind - 1) : leaf.code; }

std::span<std::uint8_t> store_bytes(bool iface, int code) { return iface ? iface_block(code) : config_slot(code); }

// The values a handler works on: the store's own, or copies of them kept
// while its menu is open and stored back when it closes.
class MenuValues {
 public:
  explicit MenuValues(int menu) {
    if (std::find(std::begin(local_copy_menus), std::end(local_copy_menus), menu) == std::end(local_copy_menus)) return;
    for (const Leaf& leaf : leaves) {
      if (leaf.menu != menu) continue;
      keep(store_bytes(leaf.iface, leaf.code));
      if (leaf.text_code) keep(config_slot(leaf.text_code));
    }
  }
  ~MenuValues() {
    for (auto& [store, copy] : copies_) std::copy(copy.begin(), copy.end(), store.begin());
  }
  MenuValues(const MenuValues&) = delete;
  MenuValues& operator=(const MenuValues&) = delete;

  std::span<std::uint8_t> bytes(bool iface, int code) {
    const std::span<std::uint8_t> store = store_bytes(iface, code);
    for (auto& [kept, copy] : copies_)
      if (kept.data() == store.data()) return copy;
    return store;
  }

 private:
  void keep(std::span<std::uint8_t> store) {
    for (const auto& [kept, copy] : copies_)
      if (kept.data() == store.data()) return;
    copies_.emplace_back(store, std::vector<std::uint8_t>(store.begin(), store.end()));
  }
  std::vector<std::pair<std::span<std::uint8_t>, std::vector<std::uint8_t>>> copies_;
};

int read_value(std::span<const std::uint8_t> bytes, bool wide) {
  if (bytes.empty()) return 0;
  return wide ? word_at(bytes) : bytes[0];
}

void write_value(std::span<std::uint8_t> bytes, bool wide, int value) {
  if (bytes.empty()) return;
  if (wide) set_word_at(bytes, static_cast<std::uint16_t>(value));
  else bytes[0] = static_cast<std::uint8_t>(value);
}

std::string right_aligned(int value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
  return digits;
}

std::string shown_value(MenuValues& values, const Leaf& leaf) {
  const std::span<std::uint8_t> bytes = values.bytes(leaf.iface, code_of(leaf));
  const int value = read_value(bytes, leaf.wide);
  switch (leaf.kind) {
    case LeafKind::toggle: return std::string(leaf.words[0].empty() ? on_off[value != 0] : leaf.words[value != 0]);
    case LeafKind::inverted_toggle: return std::string(on_off[value == 0]);
    case LeafKind::editor_bit: return std::string(on_off[(value & leaf.bit) != 0]);
    case LeafKind::choice:
    case LeafKind::cycle:
      return value < leaf.values ? std::string(leaf.words[static_cast<std::size_t>(value)]) : std::to_string(value);
    case LeafKind::text: {
      const std::string shown = slot_text(bytes, static_cast<std::size_t>(leaf.max_length));
      return leaf.shown_chars ? shown.substr(0, static_cast<std::size_t>(leaf.shown_chars)) : shown;
    }
    case LeafKind::number: return right_aligned(value, leaf.shown_width);
    case LeafKind::screen_size: return std::to_string(value);
    case LeafKind::clear_project: break;
  }
  return {};
}

// Writes every value of the menu in its value column.
void show_values(MenuValues& values, int number) {
  const Menu& menu = menus[static_cast<std::size_t>(number)];
  if (placement_of(number).value_margin < 0) return;
  set_window(menu.left, menu.top, menu.left + menu.width - 1, menu.top + menu.height - 1);
  text_attribute = palette.item;
  const std::size_t field = static_cast<std::size_t>(menu.width - menu.value_column + 1);
  for (int item = 1; item <= menu.count; ++item) {
    const Leaf* leaf = leaf_of(number, item);
    if (!leaf || leaf->kind == LeafKind::clear_project) continue;
    std::string shown = shown_value(values, *leaf);
    shown.resize(std::max({shown.size(), field, std::size_t{3}}), ' ');
    write_at(menu.value_column, item + 1, shown, 0, palette.item);
  }
  reset_window();
}

// The row of the string editor for a text item of a menu: below the menu,
// or above it where there is no room below.
int editor_row(const Menu& menu) {
  const int below = menu.top + menu.height + 2;
  return below <= 23 ? below : std::max(menu.top - 3, 2);
}

// A submenu opened on the current value's item; its choice, or Esc.
int choose_in(int submenu, int current) {
  Menu& menu = menus[static_cast<std::size_t>(submenu)];
  menu.current = current >= 1 && current <= menu.count ? current : 1;
  show_menu(submenu);
  const int chosen = use_menu(submenu);
  erase_menu(submenu);
  return chosen;
}

void set_paired_text(const Leaf& leaf, MenuValues& values, int value) {
  if (!leaf.text_code) return;
  std::string digits = leaf.text_width ? right_aligned(value, leaf.text_width) : std::to_string(value);
  digits.resize(std::min<std::size_t>(digits.size(), 10));
  store_slot_text(values.bytes(false, leaf.text_code), digits);
}

NumberText number_text(const Leaf& leaf) {
  switch (leaf.form) {
    case NumberForm::tab_size: return tab_size_number();
    case NumberForm::buffer_size: return buffer_size_number();
    case NumberForm::named: break;
  }
  return named_number(leaf.prompt);
}

void change(MenuValues& values, const Leaf& leaf, int number, bool& changed) {
  const int code = code_of(leaf);
  const std::span<std::uint8_t> bytes = values.bytes(leaf.iface, code);
  const int value = read_value(bytes, leaf.wide);
  switch (leaf.kind) {
    case LeafKind::toggle:
    case LeafKind::inverted_toggle:
      write_value(bytes, leaf.wide, value == 0 ? 1 : 0);
      changed = true;
      break;
    case LeafKind::editor_bit:
      write_value(bytes, true, value ^ leaf.bit);
      changed = true;
      break;
    case LeafKind::cycle:
      write_value(bytes, leaf.wide, value + 1 >= leaf.values ? 0 : value + 1);
      changed = true;
      break;
    case LeafKind::choice: {
      const int chosen = choose_in(leaf.opens, value + 1);
      if (chosen == menu_escaped) break;
      write_value(bytes, leaf.wide, chosen - 1);
      changed = true;
      break;
    }
    case LeafKind::screen_size: {
      const int chosen = choose_in(leaf.opens, value == 50 ? 2 : 1);
      if (chosen == menu_escaped) break;
      write_value(bytes, true, chosen == 2 ? 50 : 25);
      changed = true;
      break;
    }
    case LeafKind::text: {
      std::string prompt(leaf.prompt);
      if (leaf.menu == 17) prompt.insert(0, segment_words[segment_kind - 1]);
      // A text must end in its NUL within the bytes the file keeps for it.
      const int kept = config_size(code);
      const int max_length = kept > 0 ? std::min(leaf.max_length, kept - 1) : leaf.max_length;
      bool edited = false;
      edit_string(bytes, prompt, max_length, editor_row(menus[static_cast<std::size_t>(number)]), false, edited);
      if (edited && leaf.completion.applies) {
        const std::string name = slot_text(bytes, bytes.size());
        if (!name.empty())
          store_slot_text(bytes,
                          complete_file_name(name, leaf.completion.base, leaf.completion.extension, completion_limit));
      }
      changed = changed || edited;
      break;
    }
    case LeafKind::number: {
      std::int32_t typed = value;
      bool edited = false;
      number_prompt(typed, leaf.low, leaf.high, number_text(leaf), edited);
      if (edited) {
        write_value(bytes, leaf.wide, static_cast<int>(leaf.wide ? typed & 0xFFFF : typed & 0xFF));
        set_paired_text(leaf, values, typed);
        changed = true;
      }
      break;
    }
    case LeafKind::clear_project:
      std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
      changed = true;
      break;
  }
}

void run_menu(int number, bool& changed);

// What choosing `item` of menu `number` does.
void choose(MenuValues& values, int number, int item, bool& changed) {
  if (const Leaf* leaf = leaf_of(number, item)) {
    change(values, *leaf, number, changed);
    return;
  }
  const int opens = branch_of(number, item);
  if (opens == 0) return;
  if (opens == 17) {
    segment_kind = item;
    set_segment_menu_title(item);
  }
  run_menu(opens, changed);
}

// The handler of a menu: shown with its values, choices read until Esc,
// what it changed ORed into the caller's flag.
void run_menu(int number, bool& changed) {
  bool own_changes = false;
  {
    MenuValues values(number);
    show_menu(number);
    for (;;) {
      show_values(values, number);
      const int item = use_menu(number);
      if (item == menu_escaped) break;
      choose(values, number, item, own_changes);
    }
  }
  erase_menu(number);
  changed = changed || own_changes;
}

bool present(bool iface, int code) { return iface ? iface_present(code) : config_present(code); }

}  // namespace

void build_menu_tree() {
  fill_menu_tree();
  lay_out_menus();
  for (int number = 1; number <= last_menu; ++number) {
    const int margin = placement_of(number).value_margin;
    Menu& menu = menus[static_cast<std::size_t>(number)];
    if (margin >= 0) menu.value_column = menu.width - margin;
  }
  for (const Availability& row : availability)
    if (!present(row.iface, row.code)) menus[static_cast<std::size_t>(row.menu)].disable(row.item);
  for (const Leaf& leaf : leaves)
    if (leaf.menu >= 12 && leaf.menu <= 15 && !present(false, leaf.code))
      menus[static_cast<std::size_t>(leaf.menu)].disable(leaf.item);
}

void show_menu_values(int number) {
  MenuValues values(number);
  show_values(values, number);
}

void compile_menu(bool& modified) { run_menu(2, modified); }
void project_menu(bool& modified) { run_menu(3, modified); }
void options_menu(bool& modified) { run_menu(5, modified); }
void debug_menu(bool& modified) { run_menu(24, modified); }

}  // namespace zq
