#include "machine/machine.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "conwin/console_window.h"
#include "display/headless/headless_display.h"
#include "display/terminal/terminal_display.h"
#include "graphics/png_image.h"
#include "kit/catalogue.h"
#include "ports/real_board.h"
#include "ports/sim_board.h"
#ifdef KIT_HAVE_WINDOW
#include "display/window/window_display.h"
#endif

namespace kitpc {

namespace {
Machine* the_machine = nullptr;

// Consecutive identical polls after which a poll loop counts as idle; on the
// real clock the machine then rests until input comes, or for a while:
// what arrives from another process (a switch pressed in `kit board`) is
// seen that much later at most.
constexpr int idle_poll_limit = 2000;
constexpr int real_idle_poll_limit = 100;
constexpr std::int64_t real_idle_rest_us = 20000;
constexpr std::int64_t headless_default_until_us = 3600LL * 1000 * 1000;

void on_program_exit(int status, void*) {
  if (the_machine) the_machine->finish(status);
}

void on_fatal_signal(int signal_number) {
  if (the_machine) the_machine->display().emergency_restore();
  release_real_board_on_signal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

#ifdef KIT_HAVE_WINDOW
bool have_desktop() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}
#endif

DisplayKind choose_display(DisplayKind asked) {
  if (asked != DisplayKind::automatic) return asked;
#ifdef KIT_HAVE_WINDOW
  if (have_desktop()) return DisplayKind::window;
#endif
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return DisplayKind::terminal;
  return DisplayKind::headless;
}

std::unique_ptr<Board> open_board(const Config& config, bool headless, std::shared_ptr<BoardStore>& store) {
  const std::string& spec = config.board;
  const std::size_t colon = spec.find(':');
  const std::string kind = spec.substr(0, colon);
  const std::string where = colon == std::string::npos ? "" : spec.substr(colon + 1);
  if (kind == "sim") {
    if (!where.empty())
      store = std::make_shared<BoardStore>(where);
    else if (headless)
      store = std::make_shared<BoardStore>();
    else
      store = std::make_shared<BoardStore>(BoardStore::default_path());
    return std::make_unique<SimBoard>(store);
  }
  if (kind == "ppdev") return open_ppdev_board(where.empty() ? "/dev/parport0" : where);
  return open_ioport_board(where.empty() ? parallel_base : parse_port_base(where));
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) std::fprintf(stderr, "kit: cannot write %s\n", path.c_str());
}
}  // namespace

std::string program_name() { return program_invocation_short_name; }

Machine& Machine::get() {
  if (the_machine) return *the_machine;
  try {
    const char* encoded = std::getenv(options_variable);
    Config config = decode_options(encoded ? encoded : "");
    the_machine = new Machine(std::move(config));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    std::fflush(stderr);
    _exit(2);
  }
  on_exit(on_program_exit, nullptr);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGFPE, SIGBUS}) std::signal(s, on_fatal_signal);
  return *the_machine;
}

Machine::Machine(Config config) : config_(std::move(config)) {
  const DisplayKind kind = choose_display(config_.display);
  const bool headless = kind == DisplayKind::headless;
  if (headless)
    clock_ = std::make_unique<VirtualClock>();
  else
    clock_ = std::make_unique<RealClock>();
  if (config_.until_us)
    until_us_ = *config_.until_us;
  else if (headless)
    until_us_ = headless_default_until_us;
  const int start_mode = config_.mode.value_or(config_.video == "mda" ? 7 : 3);
  if (!screen_.set_mode(start_mode)) throw UsageError("--mode: " + std::to_string(start_mode) + " is not a text mode");

  if (config_.module) {
    module_ = *config_.module;
  } else if (const ProgramInfo* info = find_program(program_name()); info && info->module) {
    module_ = *info->module;
  }
  ports_ = std::make_unique<Ports>(open_board(config_, headless, board_store_));
  if (board_store_) {
    board_store_->update([&](BoardState& s) {
      select_module(s, module_);  // a module newly plugged on starts at rest
      // The idle bits are the port's: they stay as a board view set them
      // unless the run asks for its own.
      if (config_.idle_low) s.idle_low = *config_.idle_low;
      s.status_override = -1;  // a fixed status byte belongs to the run that set it
    });
  }
  if (!config_.log.empty()) log_.open(config_.log);
  if (!config_.trace.empty()) trace_ = std::make_unique<SignalTrace>(config_.trace, ports_->board().read_data());

  switch (kind) {
    case DisplayKind::headless:
      display_ = std::make_unique<HeadlessDisplay>(config_.script.empty() ? std::vector<ScriptEvent>{}
                                                                          : load_script(config_.script));
      break;
    case DisplayKind::terminal: display_ = make_terminal_display(*this); break;
    case DisplayKind::window:
#ifdef KIT_HAVE_WINDOW
      display_ = make_window_display(*this);
      break;
#else
      throw UsageError("this kit was built without the window display");
#endif
    case DisplayKind::automatic: break;
  }
  if (const ProgramInfo* info = find_program(program_name()); info && info->console_window) {
    console_window_ = &console_window_host(*this);
    console_window_->open_console_window(*this, program_name());
  }
}

Machine::~Machine() = default;

void Machine::tick() {
  if (virtual_time()) static_cast<VirtualClock&>(*clock_).advance(1);
  display_->pump(*this);
  if (clock_->now_us() >= until_us_) stop();
}

void Machine::observed(Probe probe, int value) {
  int& last = last_seen_[static_cast<int>(probe)];
  if (last != value) {
    last = value;
    idle_polls_ = 0;
    return;
  }
  if (idle_polls_ == 0) mark_visible_state();
  // Each jump comes one poll later in the loop than the one before: input
  // that arrives during a jump is taken by the first poll after it, and a
  // loop that polls in several places (the lift's call buttons, then its
  // menu) must give each of them its turn, as a click at a random moment on
  // a PC does.
  const int limit = virtual_time() ? idle_poll_limit + static_cast<int>(idle_jumps_ % idle_poll_limit)
                                   : real_idle_poll_limit;
  if (++idle_polls_ < limit) return;
  idle_polls_ = 0;
  // A program that keeps redrawing the same picture is as idle as one that
  // draws nothing; one whose picture changes is not.
  if (!visible_state_unchanged()) return;
  ++idle_jumps_;
  // Nothing the program can see changes before the next input: on the
  // virtual clock jump to it; on a real one, let the host breathe a little.
  display_->wait(*this, virtual_time() ? Display::forever : now_us() + real_idle_rest_us, true);
  if (now_us() >= until_us_) stop();
}

void Machine::mark_visible_state() {
  idle_mark_graphics_ = graphics_mode_;
  idle_mark_graphics_generation_ = graphics_.generation();
  screen_.mark();
}

bool Machine::visible_state_unchanged() const {
  if (graphics_mode_ != idle_mark_graphics_) return false;
  // The graphics screen counts only real changes of its pixels and cursor;
  // the text screen compares what it shows with what it showed.
  return graphics_mode_ ? graphics_.generation() == idle_mark_graphics_generation_ : screen_.shows_mark();
}

void Machine::port_written(int port, std::uint16_t value) {
  if (!trace_) return;
  // A word write reaches the data latch through its low byte at 0x378, or its high byte at 0x377.
  if ((port & 0xFFFF) == parallel_base) trace_->data(now_us(), static_cast<std::uint8_t>(value));
  if ((port & 0xFFFF) == parallel_base - 1) trace_->data(now_us(), static_cast<std::uint8_t>(value >> 8));
}

void Machine::port_read(int port, std::uint16_t value) {
  if (!trace_) return;
  if ((port & 0xFFFF) == parallel_base + 1) trace_->status(now_us(), static_cast<std::uint8_t>(value));
  if ((port & 0xFFFF) == parallel_base) trace_->status(now_us(), static_cast<std::uint8_t>(value >> 8));
}

void Machine::wait_ms(unsigned ms) {
  const std::int64_t deadline = now_us() + static_cast<std::int64_t>(ms) * 1000;
  if (deadline >= until_us_) {
    display_->wait(*this, until_us_, false);
    stop();
  }
  display_->wait(*this, deadline, false);
  acted();
}

bool Machine::key_waiting() {
  tick();
  const bool waiting = keyboard_.waiting();
  observed(Probe::key, waiting);
  return waiting;
}

int Machine::read_key_code() {
  tick();
  while (!keyboard_.waiting()) {
    display_->wait(*this, until_us_, true);
    if (now_us() >= until_us_) stop();
  }
  acted();
  return *keyboard_.next_code();
}

Key Machine::read_key() {
  tick();
  while (!keyboard_.waiting()) {
    display_->wait(*this, until_us_, true);
    if (now_us() >= until_us_) stop();
  }
  acted();
  return *keyboard_.next_key();
}

void Machine::bell() {
  // The BIOS beep is heard, not logged: the program did not call the speaker.
  speaker_.bell();
}

void Machine::enter_graphics() {
  tick();
  if (!display_->shows_graphics()) {
    display_->close(*this);
    display_closed_ = true;
    std::fprintf(stderr, "%s needs the window display\n", program_name().c_str());
    std::fflush(stderr);
    std::exit(2);
  }
  graphics_.clear();
  graphics_.pen = {};
  graphics_.text_cursor = {};
  graphics_mode_ = true;
  log_.write(now_us(), "graph %dx%d", GraphicsScreen::width, GraphicsScreen::height);
  acted();
}

void Machine::leave_graphics() {
  tick();
  if (!graphics_mode_) return;
  graphics_mode_ = false;
  screen_.clear();
  log_.write(now_us(), "text %d", screen_.mode().number);
  acted();
}

void Machine::write_screen_file(const std::string& path) {
  if (!graphics_mode_) {
    write_file(path, screen_.dump_text());
  } else if (!write_png(path, graphics_)) {
    std::fprintf(stderr, "kit: cannot write %s\n", path.c_str());
  }
}

void Machine::write_attrs_file(const std::string& path) { write_file(path, screen_.dump_attributes()); }

void Machine::stop() {
  stopping_ = true;
  // Inside the exit handlers exit may not be called again: finish here.
  if (lingering_) {
    finish(124);
    std::fflush(nullptr);
    _exit(124);
  }
  std::exit(124);
}

void Machine::finish(int exit_code) {
  if (finished_) return;
  if (console_window_ && !stopping_) {
    lingering_ = true;
    console_window_->mark_console_window_inactive(*this, inactive_title(program_name()));
    console_window_->wait_console_window_closed(*this);
  }
  finished_ = true;
  if (stopping_)
    log_.write(now_us(), "stop");
  else
    log_.write(now_us(), "exit %d", exit_code);
  log_.flush();
  if (!config_.screen.empty()) write_screen_file(config_.screen);
  if (!config_.attrs.empty()) write_attrs_file(config_.attrs);
  if (trace_) trace_->close(now_us());
  if (!display_closed_) display_->close(*this);
}

}  // namespace kitpc
