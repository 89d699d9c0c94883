#include "kit/kit_commands.h"

#include <cstdio>

#include "display/desktop.h"

#ifdef KIT_HAVE_WINDOW
#include "display/window/window_display.h"
#endif

namespace kitpc {

#ifdef KIT_HAVE_WINDOW
namespace {
bool use_window(const Config& config) {
  if (config.display == DisplayKind::window) return true;
  if (config.display != DisplayKind::automatic || !have_desktop()) return false;
  const std::optional<std::string> why = window_unavailable();
  if (why) std::fprintf(stderr, "kit: no window (%s): using the terminal\n", why->c_str());
  return !why;
}
}  // namespace
#endif

int run_chooser(const std::filesystem::path& bin_dir, const Config& config) {
#ifdef KIT_HAVE_WINDOW
  if (use_window(config)) return run_window_chooser(bin_dir, config);
#endif
  return run_terminal_chooser(bin_dir, config);
}

int run_board_view(const Config& config) {
#ifdef KIT_HAVE_WINDOW
  if (use_window(config)) return run_window_board_view(config);
#endif
  return run_terminal_board_view(config);
}

}  // namespace kitpc
