#include "run/displays.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>

#include "base/errors.h"
#include "display/desktop.h"
#include "display/headless/headless_display.h"
#include "display/terminal/terminal_display.h"
#include "window_module/window_module.h"

namespace kitpc {

namespace {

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

DisplayAvailability terminal_available() { return {isatty(STDIN_FILENO) && isatty(STDOUT_FILENO), {}}; }

std::unique_ptr<Display> make_terminal(Machine& machine) { return make_terminal_display(machine.clock(), machine.board_store()); }

DisplayAvailability headless_available() { return {true, {}}; }

std::unique_ptr<Display> make_headless(Machine& machine) {
  const std::string& script = machine.config().script;
  return std::make_unique<HeadlessDisplay>(static_cast<VirtualClock&>(machine.clock()),
                                           script.empty() ? std::vector<ScriptEvent>{} : load_script(script));
}

constexpr std::array<DisplayRow, 3> rows = {{
    {DisplayKind::window, "window", "in a window", false, true, window_available, require_window, make_window},
    {DisplayKind::terminal, "terminal", "in the terminal", false, true, terminal_available, nullptr, make_terminal},
    {DisplayKind::headless, "headless", "headless", true, false, headless_available, nullptr, make_headless},
}};

}  // namespace

std::span<const DisplayRow> display_table() { return rows; }

const DisplayRow& display_row(DisplayKind kind) {
  for (const DisplayRow& row : rows)
    if (row.kind == kind) return row;
  throw UsageError("no display to run on");
}

const DisplayRow& choose_display(DisplayKind asked, bool interactive, bool scripted, std::string* note) {
  if (asked != DisplayKind::automatic) {
    const DisplayRow& row = display_row(asked);
    if (row.require) row.require();
    return row;
  }
  const DisplayRow* chosen = nullptr;
  const DisplayRow* last_considered = nullptr;
  std::string passed_over;  // the window's reason, said once the choice is known
  for (const DisplayRow& row : rows) {
    if (interactive && !row.interactive) continue;
    last_considered = &row;
    const DisplayAvailability availability = row.available();
    if (availability.available) {
      chosen = &row;
      break;
    }
    if (passed_over.empty() && !availability.why_not.empty())
      passed_over = "no " + std::string(row.name) + " (" + availability.why_not + ")";
  }
  if (!chosen) chosen = last_considered;
  const bool ends_at_once = chosen->virtual_clock && !scripted;
  const std::string running = ends_at_once ? std::string(chosen->running) + " with no script, so " + program_name() +
                                                 " ends at once (--script FILE plays one)"
                                           : std::string(chosen->running);
  std::string line;
  if (!passed_over.empty())
    line = "kit: " + passed_over + ": running " + running + "\n";
  else if (ends_at_once)
    line = "kit: no " + std::string(have_desktop() ? "window" : "desktop") + " and no terminal: running " + running + "\n";
  if (note)
    *note = line;
  else
    std::fputs(line.c_str(), stderr);
  return *chosen;
}

}  // namespace kitpc
