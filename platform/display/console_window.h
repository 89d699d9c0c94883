// The console window that a Windows console program of the kit runs in: a
// titled, resizable, scrolling text window for its standard output and its
// keyboard, there before the program's first operation and kept open, its
// title marked inactive, after the program has returned from main, until
// the user closes it. The program itself only sees pc.h's operations.
//
// A display that can show a window of its own returns a ConsoleWindowHost
// from Display::console_window_host. Everywhere else the machine uses the
// text form: the PC screen is the window, and when the program has ended the
// inactive title is written as a line below its text.
#pragma once

#include <string>
#include <string_view>

namespace kitpc {

class ConsoleWindowHost {
 public:
  virtual ~ConsoleWindowHost() = default;
  // The window appears with this title, before the program runs.
  virtual void open_console_window(std::string_view title) = 0;
  // The program has returned from main: the window shows this title now.
  virtual void mark_console_window_inactive(std::string_view inactive_title) = 0;
  // Returns once the user has closed the window.
  virtual void wait_console_window_closed() = 0;
};

// The title of a console window whose program has ended.
inline std::string inactive_title(std::string_view title) { return std::string(title) + " [Inactive]"; }

}  // namespace kitpc
