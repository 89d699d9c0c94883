// The window display, with the window chooser and board view of `kit`, is a
// module of its own (kit_window.so beside the programs in lib/kit/), opened only when a run
// is to be in a window: a run in the terminal or headless starts without
// SDL2 and the libraries it brings.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "clock/clock.h"
#include "display/display.h"
#include "log/event_log.h"
#include "machine/config.h"
#include "ports/board_device.h"
#include "ports/board_store.h"
#include "speaker/speaker.h"

namespace kitpc {

// What the module gives through its one C entry point. The module comes
// from the same build as the programs; `interface` guards against one left
// over from another.
struct WindowModule {
  int interface;
  std::unique_ptr<Display> (*make_display)(const std::string& title, Clock& clock, Speaker& speaker, EventLog& log,
                                           BoardStore* board_store, Board* board);
  // Why no window can be opened here, or nothing when one can.
  std::optional<std::string> (*window_unavailable)();
  int (*run_chooser)(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder,
                     const Config& config);
  int (*run_board_view)(const Config& config);
};

inline constexpr int window_module_interface = 3;
// The entry point's name: extern "C" const WindowModule* kit_window_module();
inline constexpr const char* window_module_entry = "kit_window_module";

// The module, opened on first use and kept for the life of the process.
// Throws UsageError when the kit was built without the window display, and
// EnvironmentError saying why in one line when the module cannot be opened.
const WindowModule& window_module();
// The same for the automatic choice of display: null when the window is not
// to be had, saying nothing, as when there is no desktop.
const WindowModule* window_module_if_any();

}  // namespace kitpc
