// The tree of the customiser's 42 menus: titles, items, help lines and
// placement, exactly as the menus show them (trailing blanks included).
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "menu_tree.h"
#include "menus.h"
#include "screen.h"

namespace zq {

// Keeps the fixed texts and placement of the menus in a constant table and copies them into the
// shared, changeable menus records. fill_menu_tree resets and fills records 1 to 42, which must
// happen before they are laid out; placement_of gives the layout what a record has no field for,
// the value margin. Records hold views, not copies, so the text behind them must outlive them:
// literals do, and so do main_help and segment_menu_title. Only menu 17's title changes later,
// through set_segment_menu_title.
std::array<Menu, last_menu + 2> menus;

namespace {

// What the tree fixes of each menu; the layer lays it out from this.
struct MenuText {
  // Empty in the table for menu 17, whose title set_segment_menu_title supplies.
  std::string_view title;
  // Items a menu does not name stay empty views: menu 2 gives one text, and the other 13 are
  // empty. Item n stands at index n - 1 here but at index n in a Menu, where index 0 is the title.
  std::array<std::string_view, menu_items> items;
  std::string_view help;
  // The level picks the save buffer, so a menu opened over another needs a different one, or it
  // would overwrite what the lower menu saved. The project menu has level 2, for example, and the
  // break menu opened from it level 3. Menu 1 has level 0 and so saves nothing.
  MenuPlacement placement;
};

constexpr std::string_view program_title = "Vexel C Installation Program", program_version = "2.0";
// Menu 1's help line: the title and the version.
const std::string main_help = std::string(program_title) + " " + std::string(program_version);

// Places a menu at a fixed position. For example, at(15, 10, 8, 5, 3) means left 15, top 10, 8
// extra columns, level 5 and a value column 3 less than the final width. Leaving out the last
// argument gives -1, a menu that shows no values.
constexpr MenuPlacement at(int left, int top, int extra_width, int level, int value_margin = -1) {
  return {left, top, extra_width, level, value_margin};
}
// Passes 0 for left and top, which a Menu record takes as a request for the default position. The
// extra width makes room for values beside the items: centred(14, 2, 12) widens the project menu
// by 14 columns and puts its values at the final width less 12.
constexpr MenuPlacement centred(int extra_width, int level, int value_margin = -1) {
  return {0, 0, extra_width, level, value_margin};
}

// Menus 1 to 42, in order; menu 1's help line is set apart (main_help).
// clang-format off
constexpr std::array<MenuText, last_menu> tree = {{
    {"Installation Menu",
     {"Compile", "Project", "Options", "Debug", "Editor commands", "Mode for display", "Set colors", "Resize windows",
      "Quit/save"},
     "",
     at(20, 2, 0, 0)},
    {"Compile menu", {"Primary file"}, "Install the default file to compile.", centred(0, 2)},
    {"Project menu",
     {"Project name", "Break make on", "Auto dependencies", "Clear project"},
     "Install the project options.",
     centred(14, 2, 12)},
    {"Break make on",
     {"Warnings    ", "Errors      ", "Fatal errors", "Link        "},
     "Set the point at which a make should quit.",
     centred(0, 3)},
    {"Options menu",
     {"Compiler", "Linker", "Environment", "Directories", "Args"},
     "Install the Vexel C options.",
     centred(0, 2)},
    {"Compiler Menu",
     {"Model", "Defines", "Code generation", "Optimization", "Source", "Errors      ", "Name"},
     "Install the compiler options.",
     centred(10, 3, 7)},
    {"Memory model",
     {"Tiny   ", "Small  ", "Medium ", "Compact", "Large  ", "Huge   "},
     "Set the model you want to compile to.",
     centred(0, 4)},
    {"Code generation",
     {"Calling convention", "Instruction set", "Floating point", "Default char type", "Alignment",
      "Generate underbars", "Merge duplicate strings", "Standard stack frame", "Test stack overflow",
      "OBJ debug information", "Line numbers"},
     "Install code generation items.",
     centred(16, 4, 11)},
    {"Optimization",
     {"Optimize for", "Use register variables", "Register optimization", "Jump optimization"},
     "Select the optimizations for the compiler to make.",
     centred(7, 4, 5)},
    {"Source",
     {"Identifier length", "Nested comments", "ANSI keywords only"},
     "Select the item you want install.",
     centred(5, 4, 3)},
    {"Errors menu",
     {"Errors  : stop after", "Warnings: stop after", "Display warnings", "Portability warnings", "ANSI violations",
      "Common errors", "Less common errors"},
     "Select the item you want to install.",
     centred(6, 4, 3)},
    {"Portability warnings",
     {"A: Non-portable pointer conversion", "B: Non-portable pointer assignment",
      "C: Non-portable pointer comparison", "D: Constant out of range in comparison", "E: Constant is long",
      "F: Conversion may lose significant digits", "G: Mixing pointers to signed and unsigned char"},
     "Select the warnings you want.",
     at(15, 10, 8, 5, 3)},
    {"ANSI violations",
     {"A: 'ident' not part of structure", "B: Zero length structure", "C: Void functions may not return a value",
      "D: Both return and return of a value used", "E: Suspicious pointer conversion",
      "F: Undefined structure 'ident'", "G: Redefinition of 'ident' is not identical",
      "H: Hexadecimal or octal constant too large"},
     "Select the warnings you want.",
     at(15, 10, 8, 5, 3)},
    {"Common errors",
     {"A: Function should return a value", "B: Unreachable code", "C: Code has no effect",
      "D: Possible use of 'ident' before definition", "E: 'ident' is assigned a value which is never used",
      "F: Parameter 'ident' is never used", "G: Possibly incorrect assignment"},
     "Select the warnings you want.",
     at(15, 10, 8, 5, 3)},
    {"Less common errors",
     {"A: Superfluous & with function or array", "B: 'ident' declared but never used",
      "C: Ambiguous operators need parentheses", "D: Structure passed by value",
      "E: No declaration for function 'ident'", "F: Call to function with no prototype"},
     "Select the warnings you want.",
     at(15, 10, 8, 5, 3)},
    {"Names", {"Code names", "Data names", "BSS  names"}, "Select the segment names to install.", centred(0, 4)},
    {"", {"Segment name", "Group   name", "Class   name"}, "Select the name to install.", centred(0, 5)},
    {"Linker",
     {"Map file", "Initialize segments", "Default libraries", "Graphics library", "Warn duplicate symbols",
      "Stack warning", "Case-sensitive link"},
     "Set the options for the linker.",
     centred(10, 3, 8)},
    {"Map file", {"Off     ", "Segments", "Publics ", "Detailed"}, "Select the type of map wanted.", centred(0, 4)},
    {"Install Environment Settings",
     {"Message tracking", "Keep  messages", "Config auto save", "Edit auto save", "Backup source files",
      "Zoomed windows", "Full graphics save", "Screen Size", "Options for editor"},
     "Change the window, editor and environment settings.",
     centred(6, 3, 12)},
    {"Install editor options",
     {"Insert mode", "Autoindent mode", "Use tabs", "Optimal fill", "Backspace unindents", "Tab size",
      "Editor buffer size", "Make use of EMS memory"},
     "Change the editing environment settings.",
     centred(7, 4, 5)},
    {"Screen Size", {"25 line display", "43/50 line display"}, "Set the screen size.", centred(0, 4)},
    {"Vexel C directories",
     {"Include directories", "Library directories", "Output directory", "Vexel C directory", "Pick file name"},
     "Install the Vexel C directories.",
     centred(23, 3, 20)},
    {"Install Debug Items", {"Display swapping", "Source debugging"}, "Install debugging options", centred(11, 2, 10)},
    {"Source debugging",
     {"On        ", "Standalone", "None      "},
     "Set the level of debugging you want.",
     centred(0, 3)},
    {"Display swapping",
     {"None  ", "Smart ", "Always"},
     "Set the level of screen swapping you want.",
     centred(0, 3)},
    {"Install Display Mode",
     {"Default", "Color", "Black and white", "LCD or composite", "Monochrome"},
     "Select a screen mode.",
     at(22, 7, 0, 2)},
    {"Was There \"Snow\" on the Screen?",
     {"Yes, the screen was \"snowy\"", "No, always turn off snow detection", "Maybe, always check the hardware"},
     "Select MAYBE if you intend to use ZQ on more than one computer",
     at(24, 9, 0, 3)},
    {"Install Colors",
     {"Customize colors", "Default color set", "Turquoise color set", "Version 1.x color set"},
     "Customize the colors or pick a color set",
     at(22, 8, 1, 2)},
    {"Customize colors",
     {"A: Main menu", "B: Pulldown menu", "C: Pop-up menus", "D: Edit", "E: Message/Watch", "F: Compiler status",
      "G: Input box", "H: Error box", "I: Verify box", "J: Directory box", "K: Help", "L: Status line"},
     "Pick a menu, window or box to modify.",
     at(6, 4, 0, 3)},
    {"Main Menu", {"Normal text", "First letter", "Selection bar"}, "", centred(0, 4)},
    {"Pulldown Menu", {"Border", "Normal text", "First letter", "Selection bar", "Disabled entry"}, "", centred(0, 4)},
    {"Pop-up Menus",
     {"Border", "Normal text", "First letter", "Selection bar", "Disabled entry", "Title"},
     "",
     centred(0, 4)},
    {"Editor",
     {"Border", "Title", "Active title", "Normal text", "Highlighted text", "Status line", "Error message",
      "Line breakpoint", "Current source line"},
     "",
     centred(0, 4)},
    {"Message/Watch",
     {"Border", "Title", "Active title", "Normal text", "Selection bar", "Message tracking bar", "Position pointer"},
     "",
     centred(0, 4)},
    {"Compiler Status", {"Title", "Border", "Normal text", "Highlighted text"}, "", centred(0, 4)},
    {"Input Box", {"Title", "Border", "Normal text", "Highlighted text"}, "", centred(0, 4)},
    {"Error Box", {"Title", "Border", "Normal text", "Highlighted text"}, "", centred(0, 4)},
    {"Verify Box", {"Title", "Border", "Normal text", "Highlighted text"}, "", centred(0, 4)},
    {"Directory Box", {"Title", "Border", "Normal text", "Highlighted text"}, "", centred(0, 4)},
    {"Help", {"Title", "Border", "Normal text", "Keywords", "Selected keyword"}, "", centred(0, 4)},
    {"Status Line", {"Normal text", "Highlighted text", "Caps/Num/Scroll lock"}, "", centred(0, 4)},
}};
// clang-format on

// Menu 17's title, made each time it opens.
std::string segment_menu_title;

}  // namespace

// Builds the title in segment_menu_title and points menu 17 at it, since the record can hold only
// a view. Kind 2 picks index 1 and gives "Data names"; a kind outside 1 to 3 falls back to the
// first word, "Code".
void set_segment_menu_title(int kind) {
  constexpr std::string_view kind_words[] = {"Code", "Data", "BSS"};
  segment_menu_title = std::string(kind_words[(kind >= 1 && kind <= 3 ? kind : 1) - 1]) + " names";
  // Taking the smaller size means resize can only cut, never pad with null characters. The longest
  // title made here has 10 characters, well under the limit.
  segment_menu_title.resize(std::min<std::size_t>(segment_menu_title.size(), 55));
  // The view has to be set again after each change: it carries its own length, and "BSS names" is
  // one character shorter than "Code names". A copy of the earlier view must not be used after
  // this call.
  menus[17].texts[0] = segment_menu_title;
}

// Menu numbers start at 1 and the table at 0. The index is not checked, so menu must be from 1 to
// 42; 0 would wrap to a huge index.
MenuPlacement placement_of(int menu) { return tree[static_cast<std::size_t>(menu - 1)].placement; }

// Overwrites records 1 to 42 and leaves 0 and 43 alone. It must not run while static objects are
// still being constructed elsewhere, because main_help and menus need their own construction
// first.
void fill_menu_tree() {
  for (int number = 1; number <= last_menu; ++number) {
    const MenuText& text = tree[static_cast<std::size_t>(number - 1)];
    Menu& menu = menus[static_cast<std::size_t>(number)];
    // Starting from a fresh record also clears the enabled bits, the count, the save buffer
    // pointer and the current item, so after a refill the menus must be laid out again before use.
    menu = Menu{};
    menu.texts[0] = text.title;
    // All 14 places are copied, so the unused ones end up as empty texts.
    for (int item = 1; item <= menu_items; ++item)
      menu.texts[static_cast<std::size_t>(item)] = text.items[static_cast<std::size_t>(item - 1)];
    // main_help is joined at start-up and cannot be part of the constexpr table, so menu 1's own
    // help entry is empty and is replaced here.
    menu.help = number == 1 ? std::string_view(main_help) : text.help;
    menu.left = text.placement.left;
    menu.top = text.placement.top;
    // At this point width holds only the extra columns, 14 for menu 3 and 0 for menu 4; it is not
    // yet the width of the interior.
    menu.width = text.placement.extra_width;
    menu.level = static_cast<std::uint8_t>(text.placement.level);
  }
  // Has to follow the loop, which has just given menu 17 the table's empty title. Kind 1 makes it
  // "Code names" until another kind is chosen.
  set_segment_menu_title(1);
}

}  // namespace zq
