#include "run/run_machine.h"

#include <cstdio>
#include <optional>
#include <string>

#include "base/errors.h"
#include "display/headless/script_player.h"
#include "ports/board_choice.h"
#include "run/displays.h"

namespace kitpc {

std::unique_ptr<Machine> build_machine(Config config) {
  std::string display_note;
  const DisplayRow& display = choose_display(config.display, false, !config.script.empty(), &display_note);
  MachineParts parts;
  const bool virtual_clock = display.virtual_clock || (display.virtual_clock_for_script && !config.script.empty());
  if (virtual_clock) parts.clock = std::make_unique<VirtualClock>();
  else parts.clock = std::make_unique<RealClock>();
  if (config.module) parts.module = *config.module;
  else if (config.profile.module) parts.module = *config.profile.module;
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
  std::unique_ptr<Display> shown = display.make(*machine);
  // On the real clock a script plays while the user watches, and works along.
  if (!virtual_clock && !machine->config().script.empty())
    shown = std::make_unique<ScriptPlayer>(machine->clock(), load_script(machine->config().script),
                                           machine->config().script_speed, std::move(shown));
  machine->attach_display(std::move(shown));
  if (machine->config().profile.console_window) machine->open_console_window(program_name());
  std::fputs(display_note.c_str(), stderr);
  return machine;
}

}  // namespace kitpc
