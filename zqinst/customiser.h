// The customiser's main flow: start-up in its fixed order, the command line
// `[NAME] [/C] [/B]`, the main menu loop and the quit dialogue.
#pragma once

#include <string>
#include <vector>

namespace zq {

// What the machine test found: a COMPAQ, and an EGA or VGA adapter.
struct MachineTest {
  bool compaq = false, ega_or_vga = false;
};
MachineTest test_machine();

// The command line's parameters (each upper-cased first): the last one
// that does not start with "/" names the executable (at most 128
// characters kept); /C chooses colour mode 3 and /B black-and-white mode
// 2, unless the start-up mode is 7. Sets settings.name and returns the
// working mode.
int read_command_line(const std::vector<std::string>& parameters, int start_mode, int working_mode);

// The working mode normalised: 0 and 2 become 2, 7 and 15 become 7, every
// other mode 3.
int normalised_mode(int mode);

// The whole program: start-up, load, the menu tree, the main menu loop;
// returns the exit code of Quit/save (0). Fatal errors end it with 1.
int run_customiser(const std::vector<std::string>& parameters);

}  // namespace zq
