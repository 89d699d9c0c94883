#include "api/the_machine.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "api/critical_error.h"
#include "base/output_file.h"
#include "display/desktop.h"
#include "dos/half_made_files.h"
#include "display/headless/headless_display.h"
#include "display/terminal/terminal_display.h"
#include "ports/board_choice.h"
#include "ports/real_board.h"
#include "ports/sim_board.h"
#include "window_module/window_module.h"

namespace kitpc {

namespace {
Machine* machine_of_process = nullptr;

void on_program_exit(int status, void*) {
  if (machine_of_process) machine_of_process->finish(status);
}

void on_fatal_signal(int signal_number) {
  half_made_files::remove_all_on_signal();
  OutputFile::flush_all_on_signal();
  if (machine_of_process) machine_of_process->display().emergency_restore();
  release_real_board_on_signal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// A run that falls back to headless without a script says so, since it
// then ends at once with nothing shown.
DisplayKind choose_display(DisplayKind asked, bool scripted) {
  if (asked != DisplayKind::automatic) return asked;
  const bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  const std::string headless = scripted ? "headless"
                                        : "headless with no script, so " + program_name() +
                                              " ends at once (--script FILE plays one)";
  if (have_desktop()) {
    if (const WindowModule* window = window_module_if_any()) {
      const std::optional<std::string> why = window->window_unavailable();
      if (!why) return DisplayKind::window;
      std::fprintf(stderr, "kit: no window (%s): running %s\n", why->c_str(),
                   terminal ? "in the terminal" : headless.c_str());
      return terminal ? DisplayKind::terminal : DisplayKind::headless;
    }
  }
  if (!terminal && !scripted)
    std::fprintf(stderr, "kit: no %s and no terminal: running %s\n", have_desktop() ? "window" : "desktop",
                 headless.c_str());
  return terminal ? DisplayKind::terminal : DisplayKind::headless;
}

// A headless run without a board file has a board of its own; a run that is
// seen shares the board file with `kit board`.
void open_board(const Config& config, bool headless, MachineParts& parts) {
  const std::optional<BoardChoice> choice = parse_board_choice(config.board);
  if (!choice) throw UsageError("--board: expected sim[:FILE], ppdev[:DEVICE] or ioport[:BASE], not " + config.board);
  const std::string& where = choice->where;
  switch (choice->kind) {
    case BoardChoice::Kind::sim:
      if (!where.empty())
        parts.board_store = std::make_shared<BoardStore>(where);
      else if (headless)
        parts.board_store = std::make_shared<BoardStore>();
      else
        parts.board_store = std::make_shared<BoardStore>(BoardStore::default_path());
      parts.board_store->claim_for_program();  // one program per board file; views alongside
      parts.board = std::make_unique<SimBoard>(parts.board_store);
      break;
    case BoardChoice::Kind::ppdev: parts.board = open_ppdev_board(where.empty() ? "/dev/parport0" : where); break;
    case BoardChoice::Kind::ioport:
      parts.board = open_ioport_board(where.empty() ? parallel_base : parse_port_base(where));
      break;
  }
}

std::unique_ptr<Display> make_display(DisplayKind kind, Machine& machine) {
  switch (kind) {
    case DisplayKind::headless: {
      const std::string& script = machine.config().script;
      return std::make_unique<HeadlessDisplay>(static_cast<VirtualClock&>(machine.clock()),
                                               script.empty() ? std::vector<ScriptEvent>{} : load_script(script));
    }
    case DisplayKind::terminal: return make_terminal_display(machine.clock());
    case DisplayKind::window:
      return window_module().make_display("kit " + program_name(), machine.clock(), machine.speaker(), machine.log(),
                                          machine.board_store(), &machine.ports().board());
    case DisplayKind::automatic: break;
  }
  throw UsageError("no display to run on");
}

std::unique_ptr<Machine> build_machine(Config config) {
  const DisplayKind kind = choose_display(config.display, !config.script.empty());
  const bool headless = kind == DisplayKind::headless;
  // A script plays on the virtual clock alone; refused before anything changes.
  if (!headless && !config.script.empty()) throw UsageError("--script plays only in headless runs (--display headless)");
  MachineParts parts;
  if (headless)
    parts.clock = std::make_unique<VirtualClock>();
  else
    parts.clock = std::make_unique<RealClock>();
  if (config.module)
    parts.module = *config.module;
  else if (config.profile.module)
    parts.module = *config.profile.module;
  // A window asked for that cannot open is refused before the board is touched.
  if (kind == DisplayKind::window)
    if (const std::optional<std::string> why = window_module().window_unavailable())
      throw EnvironmentError("cannot open a window: " + *why);
  open_board(config, headless, parts);
  auto machine = std::make_unique<Machine>(std::move(config), std::move(parts));
  // A disk that cannot do what a file function asks is DOS's critical error:
  // the program's interrupt 0x24 handler, or DOS's question, answers it.
  machine->dos().critical = [](const CriticalError& e) { return critical_error(e.drive - 'A', e.writing, e.code); };
  machine->dos().using_drive = [](char letter) { ensure_floppy_letter(letter - 'A'); };
  // While a host command runs in a program's place the display stays live.
  machine->dos().waiting = [m = machine.get()] { m->display().pump(); };
  machine->attach_display(make_display(kind, *machine));
  if (machine->config().profile.console_window) machine->open_console_window(program_name());
  return machine;
}
}  // namespace

Machine& the_machine() {
  if (machine_of_process) return *machine_of_process;
  try {
    const char* encoded = std::getenv(options_variable);
    machine_of_process = build_machine(decode_options(encoded ? encoded : "")).release();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    std::fflush(stderr);
    _exit(2);
  }
  on_exit(on_program_exit, nullptr);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGFPE, SIGBUS}) std::signal(s, on_fatal_signal);
  BoardStore::guard_against_shrinking();  // a shrunk board file fails the run with one line
  return *machine_of_process;
}

}  // namespace kitpc
