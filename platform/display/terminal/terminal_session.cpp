#include "display/terminal/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "display/terminal/terminal_renderer.h"
#include "base/errors.h"

namespace kitpc {

namespace {

constexpr std::string_view enter_alternate = "\x1b[?1049h";
// The reset, then a new line below the 25 rows the picture used.
constexpr std::string_view main_restore = "\x18\x1b[0m\x1b[0 q\x1b[?25h\x1b[25;1H\r\n";
constexpr std::string_view alternate_restore = "\x18\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
static_assert(main_restore.substr(0, terminal_reset_sequence.size()) == terminal_reset_sequence);
static_assert(alternate_restore.substr(0, terminal_reset_sequence.size()) == terminal_reset_sequence);

void write_all(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone: nothing left to show it to
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

volatile std::sig_atomic_t leave_signal = 0;

void note_leave_signal(int) { leave_signal = 1; }

void terminal_size(int& columns, int& rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) ws = {};
  columns = ws.ws_col;
  rows = ws.ws_row;
}

}  // namespace

TerminalSession::TerminalSession(Screen screen) : screen_(screen) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw EnvironmentError("the terminal display needs a terminal (standard input and output are not one)");
  terminal_size(columns_, rows_);
  if (columns_ < min_columns || rows_ < min_rows)
    throw EnvironmentError("the terminal is " + std::to_string(columns_) + "x" + std::to_string(rows_) +
                     "; the terminal display needs at least 80x25");
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) throw EnvironmentError("cannot read the terminal's settings");
  enter();
}

void TerminalSession::enter() {
  termios raw = saved_;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Ctrl-C, Ctrl-Z and Ctrl-\ are keys of the PC, not signals of this terminal.
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  active_ = true;
  if (screen_ == Screen::alternate) write_all(enter_alternate);
}

void TerminalSession::write(std::string_view bytes) { write_all(bytes); }

std::string TerminalSession::read_available() {
  std::string out;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  return out;
}

bool TerminalSession::wait_for_input(std::int64_t timeout_us) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (timeout_us < 0) timeout_us = 0;
  const timespec timeout{static_cast<time_t>(timeout_us / 1000000), static_cast<long>(timeout_us % 1000000) * 1000};
  return ppoll(&fd, 1, &timeout, nullptr) > 0;
}

bool TerminalSession::resized() {
  int columns = 0, rows = 0;
  terminal_size(columns, rows);
  if (columns == columns_ && rows == rows_) return false;
  columns_ = columns;
  rows_ = rows;
  return true;
}

void TerminalSession::restore() noexcept {
  if (!active_) return;
  active_ = false;
  write_all(screen_ == Screen::main ? main_restore : alternate_restore);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
}

void TerminalSession::resume() {
  if (active_) return;
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  enter();
}

void TerminalSession::emergency_restore() noexcept {
  if (!active_) return;
  const std::string_view reset = screen_ == Screen::main ? main_restore : alternate_restore;
  (void)!::write(STDOUT_FILENO, reset.data(), reset.size());
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

void leave_on_signals() {
  struct sigaction action {};
  action.sa_handler = note_leave_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait in poll() ends at once
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(s, &action, nullptr);
}

bool leave_requested() { return leave_signal != 0; }

}  // namespace kitpc
