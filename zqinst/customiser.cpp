// Start-up, the main menu loop and the quit dialogue.
#include "customiser.h"

#include <cctype>
#include <cstdlib>

#include "area.h"
#include "colours.h"
#include "command_keys.h"
#include "display.h"
#include "dos.h"
#include "menus.h"
#include "screen.h"

namespace zq {

namespace {

constexpr std::size_t longest_name = 128;
constexpr std::size_t completed_name_limit = 79;

int bios_video_mode() { return bios_video(0x0F00).h.al; }

void set_video_mode(int mode) { bios_video(static_cast<std::uint16_t>(mode & 0xFF)); }

std::string upper_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The main menu's items 1 to 8: the value menus of the tree and the editors.
using MenuAction = void (*)(bool& modified);
struct MainMenuEntry {
  MenuAction action;
  bool erase_main_menu;  // full-screen editors: the main menu is erased and redrawn
};
// clang-format off
constexpr MainMenuEntry main_menu_entries[] = {
    {compile_menu, false},  {project_menu, false}, {options_menu, false},  {debug_menu, false},
    {editor_commands, true}, {display_mode_menu, false}, {colour_menu, false}, {resize_windows, true},
};
// clang-format on
constexpr int quit_item = 9;

// Asks whether to save when something changed; Esc goes back to the menu.
// Otherwise the screen is given back as it was found and the settings are
// saved when the answer was Y.
bool quit_dialogue() {
  char answer = 'N';
  if (settings.modified) {
    answer = static_cast<char>(prompt_key("Save changes to " + settings.name + "? (Y/N) ", "YN\x1B\x03"));
    if (answer == esc_key) return false;
  }
  text_attribute = normal_attribute;
  reset_window();
  set_video_mode(settings.start_mode);
  if (answer == 'Y') transfer_settings(Direction::save);
  return true;
}

}  // namespace

MachineTest test_machine() {
  MachineTest found;
  const std::uint8_t model = peekb(0xF000, 0xFFFE);
  char rom[6];
  far_read(0xF000, 0xFFEA, rom, sizeof rom);
  found.compaq = model == 0x9A || model == 0x2D || std::string_view(rom, sizeof rom) == "COMPAQ";
  found.ega_or_vga = bios_video(0x1A00).h.al == 0x1A || bios_video(0x1200, 0x0010).h.bl != 0x10;
  return found;
}

int read_command_line(const std::vector<std::string>& parameters, int start_mode, int working_mode) {
  for (const std::string& given : parameters) {
    const std::string parameter = upper_case(given);
    if (parameter.empty() || parameter[0] != '/') {
      settings.name = parameter.substr(0, longest_name);
      continue;
    }
    if (parameter.size() < 2 || start_mode == 7) continue;
    if (parameter[1] == 'C') working_mode = 3;
    if (parameter[1] == 'B') working_mode = 2;
  }
  return working_mode;
}

int normalised_mode(int mode) {
  if (mode == 0 || mode == 2) return 2;
  if (mode == 7 || mode == 15) return 7;
  return 3;
}

int run_customiser(const std::vector<std::string>& parameters) {
  settings.modified = false;
  settings.start_mode = bios_video_mode();
  settings.start_cursor_shape = save_cursor().shape;
  int working_mode = settings.start_mode;
  const MachineTest machine = test_machine();
  settings.compaq = machine.compaq;
  if (machine.compaq && !machine.ega_or_vga) working_mode = 2;
  working_mode = read_command_line(parameters, settings.start_mode, working_mode);
  settings.name = complete_file_name(settings.name, "ZQ", ".EXE", completed_name_limit);
  settings.text_mode = normalised_mode(working_mode);
  settings.palette = settings.text_mode == 2   ? DisplayKind::black_and_white
                     : settings.text_mode == 7 ? DisplayKind::monochrome
                                               : DisplayKind::colour;
  set_video_mode(settings.text_mode);
  select_interface(settings.text_mode);
  clear_screen();

  transfer_settings(Direction::load);
  build_menu_tree();

  show_menu(1);
  for (;;) {
    const int item = use_menu(1);
    if (item == quit_item) {
      if (quit_dialogue()) return 0;
      continue;
    }
    if (item < 1 || item > quit_item) continue;  // Esc does nothing here
    const MainMenuEntry& entry = main_menu_entries[item - 1];
    if (entry.erase_main_menu) erase_menu(1);
    entry.action(settings.modified);
    if (entry.erase_main_menu) show_menu(1);
  }
}

}  // namespace zq
