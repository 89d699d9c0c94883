#include "run/run_machine.h"

#include <optional>

#include "base/errors.h"
#include "ports/board_choice.h"
#include "run/displays.h"

namespace kitpc {

std::unique_ptr<Machine> build_machine(Config config) {
  const DisplayRow& display = choose_display(config.display, false, !config.script.empty());
  // A script plays on the virtual clock alone; refused before anything changes.
  if (!display.virtual_clock && !config.script.empty())
    throw UsageError("--script plays only in headless runs (--display headless)");
  MachineParts parts;
  if (display.virtual_clock)
    parts.clock = std::make_unique<VirtualClock>();
  else
    parts.clock = std::make_unique<RealClock>();
  if (config.module)
    parts.module = *config.module;
  else if (config.profile.module)
    parts.module = *config.profile.module;
  const std::optional<BoardChoice> board = parse_board_choice(config.board);
  if (!board) throw UsageError("--board: expected " + board_forms() + ", not " + config.board);
  // A run nobody sees has a board of its own, and so has a program written
  // for no board module: the installer beside a trainer program must not
  // hold the shared board file.
  const bool uses_board = config.module || config.profile.module;
  OpenedBoard opened = open_board(*board, !display.interactive || !uses_board);
  parts.board = std::move(opened.board);
  parts.board_store = std::move(opened.store);
  auto machine = std::make_unique<Machine>(std::move(config), std::move(parts));
  // While a host command runs in a program's place the display stays live.
  machine->dos().waiting = [m = machine.get()] { m->display().pump(); };
  machine->attach_display(display.make(*machine));
  if (machine->config().profile.console_window) machine->open_console_window(program_name());
  return machine;
}

}  // namespace kitpc
