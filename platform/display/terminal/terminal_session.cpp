/*
 * Holds the process's terminal in raw mode, draws pictures in it and turns typed bytes into keys.
 * The constructor or resume() takes the terminal, and restore() or the destructor gives it back,
 * with active_ telling which state holds. Signal handlers reach the session through the atomic
 * pointer and the flags in SessionSignals. They draw no picture themselves: a resize or a continue
 * raises picture_lost, and the next show() or show_cells() lowers it and draws everything anew.
 */
#include "display/terminal/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "base/errors.h"
#include "screen/cp437.h"

namespace kitpc {

namespace {

constexpr std::string_view enter_alternate = "\x1b[?1049h";
// The reset, then a new line below the 25 rows the picture used, cleared of
// the kit's line there.
constexpr std::string_view main_restore = "\x18\x1b[0m\x1b[0 q\x1b[?25h\x1b[25;1H\r\n\x1b[J";
constexpr std::string_view alternate_restore = "\x18\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
// Each restore has to be one ready-made string for the signal handlers, so both spell out the
// shared reset; the build stops if a copy drifts from it.
static_assert(main_restore.substr(0, terminal_reset_sequence.size()) == terminal_reset_sequence);
static_assert(alternate_restore.substr(0, terminal_reset_sequence.size()) == terminal_reset_sequence);

// An Esc with nothing after it for this long was the Esc key.
constexpr std::int64_t lone_esc_us = 40000;

// write() may take only part of the bytes, so the rest is sent until none is left. Callers are not
// told of a failure.
void write_all(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone: nothing left to show it to
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void terminal_size(int& columns, int& rows) {
  winsize ws{};
  // A failed query counts as 0x0, which is below the minimum size.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) ws = {};
  columns = ws.ws_col;
  rows = ws.ws_row;
}

termios raw_modes(const termios& saved) {
  termios raw = saved;
  // Without ICRNL, Enter arrives as CR; without IXON, Ctrl-S and Ctrl-Q arrive as keys.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Ctrl-C, Ctrl-Z and Ctrl-\ are keys of the PC, not signals of this terminal.
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // With both at 0, read() returns at once when nothing was typed; read_keys() relies on this to
  // never block.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

volatile std::sig_atomic_t leave_signal = 0;

void note_leave_signal(int) { leave_signal = 1; }

}  // namespace

// What the signal handlers share with the session that has the terminal.
struct SessionSignals {
  // Still points to the session after restore(), so the handlers test active_ as well.
  static inline std::atomic<TerminalSession*> current{nullptr};
  static inline volatile std::sig_atomic_t picture_lost = 0;
  static inline volatile std::sig_atomic_t stopped = 0;  // the terminal given back for a stop

  static void install() {
    static_assert(std::atomic<TerminalSession*>::is_always_lock_free);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // ppoll() still ends at once
    action.sa_handler = on_stop;
    sigaction(SIGTSTP, &action, nullptr);
    action.sa_handler = on_continue;
    sigaction(SIGCONT, &action, nullptr);
    action.sa_handler = on_resize;
    sigaction(SIGWINCH, &action, nullptr);
  }

  static void on_resize(int) { picture_lost = 1; }

  // Gives the terminal back, then stops as the default action would.
  static void on_stop(int) {
    // The interrupted code may be about to test errno, as write_all() does.
    const int saved_errno = errno;
    TerminalSession* session = current.load();
    if (session && session->active_ && !stopped) {
      // Must come before stopped is set, because emergency_restore() does nothing once it is.
      session->emergency_restore();
      stopped = 1;
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &action, nullptr);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    // SIGTSTP is blocked while its own handler runs, so this only leaves it pending; unblocking it
    // below delivers it with the default action.
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // stops here until SIGCONT
    action.sa_flags = SA_RESTART;
    action.sa_handler = on_stop;
    sigaction(SIGTSTP, &action, nullptr);
    // No stop where no shell could continue it (an orphaned process group):
    // the terminal is taken again at once.
    come_back();
    errno = saved_errno;
  }

  static void on_continue(int) {
    const int saved_errno = errno;
    come_back();
    errno = saved_errno;
  }

  // After a stop this can run twice, from on_continue() and from on_stop(). The first call lowers
  // stopped and takes the terminal back; the second only sets the raw modes again, so the
  // alternate screen is entered once.
  static void come_back() {
    TerminalSession* session = current.load();
    if (!session || !session->active_) return;
    if (stopped) {
      stopped = 0;
      session->take_terminal_back();
    } else {
      // Stopped by SIGSTOP: whoever had the terminal meanwhile may have set it.
      const termios raw = raw_modes(session->saved_);
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    picture_lost = 1;
  }

  // A crash: the terminal back, then the signal's own end.
  static void on_fatal(int signal_number) {
    if (TerminalSession* session = current.load()) session->emergency_restore();
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
};

// All checks come before the first change, so a throw leaves the terminal as it was. saved_ must
// be filled before enter(), which derives the raw modes from it.
TerminalSession::TerminalSession(Screen screen) : screen_(screen) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw EnvironmentError(
        "the terminal display needs a terminal (standard input and output are not one): run kit in one");
  int columns = 0, rows = 0;
  terminal_size(columns, rows);
  rows_ = rows;
  if (columns < min_columns || rows < min_rows)
    throw EnvironmentError("the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
                           "; the terminal display needs at least 80x25");
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) throw EnvironmentError("cannot read the terminal's settings");
  SessionSignals::install();
  enter();
}

TerminalSession::~TerminalSession() {
  restore();
  TerminalSession* self = this;
  // Clears the pointer only if it is still this session, so another one that entered later keeps
  // its handlers working.
  SessionSignals::current.compare_exchange_strong(self, nullptr);
}

void TerminalSession::enter() {
  const termios raw = raw_modes(saved_);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  SessionSignals::stopped = 0;
  SessionSignals::current = this;
  active_ = true;
  if (screen_ == Screen::alternate) write_all(enter_alternate);
  renderer_.invalidate();
}

// Runs inside a signal handler, so it leaves the renderer alone; come_back() raises picture_lost
// instead.
void TerminalSession::take_terminal_back() noexcept {
  const termios raw = raw_modes(saved_);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  if (screen_ == Screen::alternate) write_all(enter_alternate);
}

void TerminalSession::write(std::string_view bytes) { write_all(bytes); }

// Also refreshes rows_, on which room_below() depends. At 80x24 the notice is written once, and
// later calls return false without writing until showing_notice_ is lowered.
bool TerminalSession::size_ok() {
  int columns = 0, rows = 0;
  terminal_size(columns, rows);
  rows_ = rows;
  if (columns >= min_columns && rows >= min_rows) {
    // The notice overwrote the picture, so the cells remembered as drawn no longer count.
    if (showing_notice_) renderer_.invalidate();
    showing_notice_ = false;
    return true;
  }
  if (!showing_notice_)
    write("\x1b[0m\x1b[H\x1b[2J\x1b[?25lmake the terminal at least 80x25 (it is " + std::to_string(columns) + "x" +
          std::to_string(rows) + ")");
  showing_notice_ = true;
  return false;
}

bool TerminalSession::picture_lost() const { return SessionSignals::picture_lost != 0; }

void TerminalSession::show(const TextScreen& screen, const TextLine& below) {
  if (SessionSignals::picture_lost) {
    // Lowered before the size is read and the picture drawn, so a resize during either raises it
    // again for the next call.
    SessionSignals::picture_lost = 0;
    renderer_.invalidate();
    showing_notice_ = false;  // a notice still needed says the new size
    if (!size_ok()) return;
  } else if (showing_notice_ && !size_ok()) {
    return;
  }
  static const TextLine nothing;
  write(renderer_.frame(screen, room_below() ? below : nothing));
}

std::pair<int, int> TerminalSession::size() const {
  int columns = 0, rows = 0;
  terminal_size(columns, rows);
  return {columns, rows};
}

// `cells` must hold at least columns * rows entries. A row with any changed cell is sent whole.
void TerminalSession::show_cells(int columns, int rows, const std::vector<std::uint16_t>& cells) {
  if (SessionSignals::picture_lost) {
    SessionSignals::picture_lost = 0;
    shown_cells_.clear();
    showing_notice_ = false;
    if (!size_ok()) return;
  } else if (showing_notice_) {
    if (!size_ok()) return;
    shown_cells_.clear();
  }
  std::string out;
  // An emptied shown_cells_ differs in size from any picture and so forces a whole draw. The width
  // counts too: 80x30 and 60x40 both have 2400 cells.
  const bool whole = shown_cells_.size() != cells.size() || shown_columns_ != columns;
  if (whole) out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  int attribute = -1;
  for (int y = 0; y < rows; ++y) {
    const auto row = cells.begin() + static_cast<std::ptrdiff_t>(y) * columns;
    if (!whole && std::equal(row, row + columns, shown_cells_.begin() + (row - cells.begin()))) continue;
    out += "\x1b[" + std::to_string(y + 1) + ";1H";
    for (int x = 0; x < columns; ++x) {
      const std::uint16_t cell = row[x];
      // Cell 0x1F41 is character 0x41 in attribute 0x1F. The initial -1 matches no attribute, so
      // the first cell sent sets its colours.
      if ((cell >> 8) != attribute) {
        attribute = cell >> 8;
        out += attribute_sequence(static_cast<std::uint8_t>(attribute), colour_);
      }
      append_cp437_utf8(out, static_cast<std::uint8_t>(cell & 0xFF));
    }
  }
  shown_cells_ = cells;
  shown_columns_ = columns;
  if (!out.empty()) write(out + "\x1b[0m");
}

std::vector<Key> TerminalSession::read_keys(std::int64_t now_us) {
  std::string bytes;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // A short read has emptied the queue; a full buffer may have more behind it.
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  if (!bytes.empty()) {
    last_byte_us_ = now_us;
    return decoder_.feed(bytes);
  }
  // With the last byte at 1000000 and the decoder still pending, the key is settled from 1040000
  // on, the time key_deadline_us() gives.
  if (decoder_.pending() && now_us - last_byte_us_ >= lone_esc_us) return decoder_.timeout();
  return {};
}

std::int64_t TerminalSession::key_deadline_us() const {
  return decoder_.pending() ? last_byte_us_ + lone_esc_us : never;
}

bool TerminalSession::wait_for_input(std::int64_t timeout_us, int also, bool* also_ready) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {also, POLLIN, 0}};
  if (timeout_us < 0) timeout_us = 0;
  // For example, 1500000 becomes 1 s and 500000000 ns.
  const timespec timeout{static_cast<time_t>(timeout_us / 1000000), static_cast<long>(timeout_us % 1000000) * 1000};
  // Without `also` only the first entry is passed. A signal makes ppoll() return -1, so both
  // results are false.
  const bool any = ppoll(fds, also < 0 ? 1 : 2, &timeout, nullptr) > 0;
  if (also_ready) *also_ready = any && also >= 0 && (fds[1].revents & POLLIN);
  return any && (fds[0].revents & POLLIN);
}

void TerminalSession::restore() noexcept {
  if (!active_) return;
  // Lowered first, so that a handler running from here on neither restores a second time nor takes
  // the terminal back.
  active_ = false;
  if (SessionSignals::stopped) return;  // given back already
  write_all(screen_ == Screen::main ? main_restore : alternate_restore);
  // TCSADRAIN lets the restore sequence go out before the modes change.
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
}

void TerminalSession::resume() {
  if (active_) return;
  // Read anew, so settings changed while the terminal was given back are the ones restored later.
  // If this fails, the session stays inactive.
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  enter();
}

// Leaves active_ set, so that come_back() can take the terminal again after a stop.
void TerminalSession::emergency_restore() noexcept {
  if (!active_ || SessionSignals::stopped) return;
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
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(s, SessionSignals::on_fatal);
}

// Once raised, the flag stays raised for the rest of the process.
bool leave_requested() { return leave_signal != 0; }

}  // namespace kitpc
