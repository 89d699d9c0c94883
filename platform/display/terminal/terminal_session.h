// The terminal this process runs in, taken over for a full-screen picture:
// keys come raw (no echo, no line editing, Ctrl-C a key and not a signal),
// and everything is put back on every way out.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kitpc {

class TerminalSession {
 public:
  static constexpr int min_columns = 80, min_rows = 25;
  enum class Screen {
    main,       // draw over the terminal's screen; the last picture stays when done
    alternate,  // a screen of its own; the terminal's screen comes back when done
  };

  // Throws UsageError, before anything is drawn, when standard input and
  // output are not a terminal or it is smaller than 80x25.
  explicit TerminalSession(Screen screen);
  ~TerminalSession() { restore(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Sends everything, in one write where the terminal takes it.
  void write(std::string_view bytes);
  // What the keyboard sent so far; never blocks.
  std::string read_available();
  // Blocks until the keyboard sends something or `timeout_us` passes (or a
  // signal comes); true when there is input.
  bool wait_for_input(std::int64_t timeout_us);
  // The terminal's size changed since the last call.
  bool resized();

  // Gives the terminal back as it was (for good, or for a program started
  // from here) ...
  void restore() noexcept;
  // ... and takes it again.
  void resume();
  bool active() const { return active_; }
  // From a signal handler: only write() of a fixed string and tcsetattr.
  void emergency_restore() noexcept;

 private:
  void enter();

  Screen screen_;
  termios saved_{};
  bool active_ = false;
  int columns_ = 0, rows_ = 0;
};

// For the kit's own full-screen views (the chooser, the board): a terminal
// closed or a kill asks the view to leave in order, restoring what it must.
void leave_on_signals();
bool leave_requested();

}  // namespace kitpc
