// The displays of a Linux host: the window (through its module), the
// terminal, and headless.
#include <unistd.h>

#include <array>
#include <optional>

#include "base/errors.h"
#include "display/desktop.h"
#include "display/headless/headless_display.h"
#include "display/headless/script.h"
#include "display/terminal/terminal_display.h"
#include "run/displays.h"
#include "window_module/window_module.h"

namespace kitpc {

namespace {

// An empty reason, for no desktop or no module, lets the automatic choice move on silently; a
// reason from the module itself ends up in the user's note.
DisplayAvailability window_available() {
  if (!have_desktop()) return {};
  const WindowModule* window = window_module_if_any();
  if (!window) return {};
  if (const std::optional<std::string> why = window->window_unavailable()) return {false, *why};
  return {true, {}};
}

void require_window() {
  if (const std::optional<std::string> why = window_module().window_unavailable())
    throw EnvironmentError("cannot open a window: " + *why);
}

std::unique_ptr<Display> make_window(Machine& machine) {
  return window_module().make_display("kit " + program_name(), machine.clock(), machine.speaker(), machine.log(),
                                      machine.board_store(), &machine.ports().board());
}

// Both ends must be a terminal: redirecting either input or output sends an automatic run on to
// headless, with no reason given.
DisplayAvailability terminal_available() { return {isatty(STDIN_FILENO) && isatty(STDOUT_FILENO), {}}; }

std::unique_ptr<Display> make_terminal(Machine& machine) {
  return make_terminal_display(machine.clock(), machine.board_store());
}

DisplayAvailability headless_available() { return {true, {}}; }

std::unique_ptr<Display> make_headless(Machine& machine) {
  const std::string& script = machine.config().script;
  // The cast is unchecked and holds only because this row sets virtual_clock, for which
  // build_machine creates a VirtualClock. Clearing that flag would make it undefined behaviour.
  return std::make_unique<HeadlessDisplay>(static_cast<VirtualClock&>(machine.clock()),
                                           script.empty() ? std::vector<ScriptEvent>{} : load_script(script));
}

// Order matters: headless is always available, so a row placed after it would never be chosen
// automatically. The three flags are virtual_clock, virtual_clock_for_script and interactive, so a
// script in the window or terminal plays on the real clock.
constexpr std::array<DisplayRow, 3> rows = {{
    {DisplayKind::window, "window", "in a window", false, false, true, window_available, require_window, make_window},
    {DisplayKind::terminal, "terminal", "in the terminal", false, false, true, terminal_available, nullptr,
     make_terminal},
    {DisplayKind::headless, "headless", "headless", true, true, false, headless_available, nullptr, make_headless},
}};

}  // namespace

std::span<const DisplayRow> display_table() { return rows; }

}  // namespace kitpc
