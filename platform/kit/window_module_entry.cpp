// The window module's one entry point: the window display for the programs,
// the chooser and the board view for `kit`.
#include "display/window/window_display.h"
#include "kit/kit_commands.h"
#include "window_module/window_module.h"

namespace {
const kitpc::WindowModule entry_points{kitpc::window_module_interface, kitpc::make_window_display,
                                       kitpc::window_unavailable, kitpc::run_window_chooser,
                                       kitpc::run_window_board_view};
}  // namespace

extern "C" __attribute__((visibility("default"))) const kitpc::WindowModule* kit_window_module() {
  return &entry_points;
}
