// The displays of the browser build: the web page, on which a script plays
// on the virtual clock as headless, and headless itself.
#include <array>

#include "display/headless/headless_display.h"
#include "display/headless/script.h"
#include "display/web/web_display.h"
#include "run/displays.h"

namespace kitpc {

namespace {

DisplayAvailability always() { return {true, {}}; }

std::unique_ptr<Display> make_headless(Machine& machine) {
  const std::string& script = machine.config().script;
  return std::make_unique<HeadlessDisplay>(static_cast<VirtualClock&>(machine.clock()),
                                           script.empty() ? std::vector<ScriptEvent>{} : load_script(script));
}

std::unique_ptr<Display> make_web(Machine& machine) {
  std::unique_ptr<Display> scripted;
  if (machine.clock().is_virtual()) scripted = make_headless(machine);
  return make_web_display(machine.clock(), machine.speaker(), machine.board_store(), &machine.ports().board(),
                          std::move(scripted));
}

// The page is not `interactive` in the table's sense: kit's chooser and
// board view are the page's own, and the page's board is its own too.
constexpr std::array<DisplayRow, 2> rows = {{
    {DisplayKind::web, "web", "in the page", false, true, false, always, nullptr, make_web},
    {DisplayKind::headless, "headless", "headless", true, true, false, always, nullptr, make_headless},
}};

}  // namespace

std::span<const DisplayRow> display_table() { return rows; }

}  // namespace kitpc
