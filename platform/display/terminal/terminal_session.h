// The terminal this process runs in, taken over for a full-screen picture of
// a text screen: keys come raw (no echo, no line editing, Ctrl-C a key and
// not a signal), and everything is put back on every way out. Stopped (kill
// -TSTP) it gives the terminal back; continued it takes it again and draws
// the whole picture anew. While the terminal is smaller than 80x25 it shows
// a notice in place of the picture.
#pragma once

#include <termios.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/terminal/key_decoder.h"
#include "display/terminal/terminal_renderer.h"
#include "keyboard/keyboard.h"
#include "screen/text_screen.h"

namespace kitpc {

class TerminalSession {
 public:
  static constexpr int min_columns = 80, min_rows = 25;
  static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
  enum class Screen {
    main,       // draw over the terminal's screen; the last picture stays when done
    alternate,  // a screen of its own; the terminal's screen comes back when done
  };

  // Throws UsageError, before anything is drawn, when standard input and
  // output are not a terminal or it is smaller than 80x25.
  explicit TerminalSession(Screen screen);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Brings the terminal to `screen`, sending only what changed; after a
  // resize or a stop everything again. `below` goes on the row under the
  // screen where the terminal has one, and nowhere else.
  void show(const TextScreen& screen, const TextLine& below = {});
  // A picture of the terminal's own size rather than the PC's 80x25:
  // `cells` (character | attribute << 8, row after row) of `columns` x
  // `rows`; sends the rows that changed, everything after a resize or a stop.
  void show_cells(int columns, int rows, const std::vector<std::uint16_t>& cells);
  // The terminal's size now: columns, rows.
  std::pair<int, int> size() const;
  // The terminal had a row below the screen when last looked at.
  bool room_below() const { return rows_ > min_rows; }
  // The terminal lost the picture (resized, stopped and continued) and the
  // next show() draws it whole.
  bool picture_lost() const;

  // The keys typed so far; never blocks. `now_us` is any monotonic time in
  // microseconds, the same on every call: an Esc with nothing after it is
  // the Esc key once a short while has passed.
  std::vector<Key> read_keys(std::int64_t now_us);
  // When read_keys must be called again to settle a held Esc, or never.
  std::int64_t key_deadline_us() const;
  // Blocks until the keyboard sends something, `timeout_us` passes or a
  // signal comes (a resize, a continue); true when there is input. The
  // kernel may wake it up to 0.1% late: exact deadlines sleep otherwise.
  // With `also` (a file descriptor), it ends too once that is readable,
  // and says so in `also_ready`.
  bool wait_for_input(std::int64_t timeout_us, int also = -1, bool* also_ready = nullptr);

  // Gives the terminal back as it was (for good, or for a program started
  // from here) ...
  void restore() noexcept;
  // ... and takes it again.
  void resume();
  bool active() const { return active_; }
  // From a signal handler: only write() of a fixed string and tcsetattr.
  void emergency_restore() noexcept;

 private:
  friend struct SessionSignals;
  void enter();
  void write(std::string_view bytes);
  void take_terminal_back() noexcept;  // after a stop: raw modes, the screen
  bool size_ok();

  Screen screen_;
  termios saved_{};
  bool active_ = false;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::int64_t last_byte_us_ = 0;
  bool showing_notice_ = false;
  int rows_ = 0;  // the terminal's, when last looked at
  // What show_cells drew last, and its width; empty: draw everything.
  std::vector<std::uint16_t> shown_cells_;
  int shown_columns_ = 0;
  bool colour_ = !no_colour_asked();
};

// For the kit's own full-screen views (the chooser, the board): a terminal
// closed or a kill asks the view to leave in order, restoring what it must;
// a crash (SIGSEGV, SIGBUS...) restores the terminal before the process dies.
void leave_on_signals();
bool leave_requested();

}  // namespace kitpc
