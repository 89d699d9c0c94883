// Where a command of kit runs: in the window when it is asked for, or by
// default where one can be had; else in the terminal.
#include "kit/kit_commands.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "run/displays.h"
#include "window_module/window_module.h"

namespace kitpc {

namespace {
// The window module when the command is to be in a window, chosen from the
// table of displays among those a person works; null for the terminal.
const WindowModule* window_for(const Config& config) {
  if (choose_display(config.display, true, false).kind == DisplayKind::window) return &window_module();
  return nullptr;
}

// A command that cannot run (no window to be had, a board it cannot show)
// says why in one line and ends with code 2, as a bad option does.
template <typename Command>
int saying_why_not(Command command) {
  try {
    return command();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    return 2;
  }
}
}  // namespace

int run_chooser(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder,
                const Config& config) {
  return saying_why_not([&] {
    if (const WindowModule* window = window_for(config)) return window->run_chooser(bin_dir, exercise_folder, config);
    return run_terminal_chooser(bin_dir, exercise_folder, config);
  });
}

int run_board_view(const Config& config) {
  return saying_why_not([&] {
    if (const WindowModule* window = window_for(config)) return window->run_board_view(config);
    return run_terminal_board_view(config);
  });
}

}  // namespace kitpc
