// The console window that a Windows console program of the kit runs in: a
// titled, resizable, scrolling text window for its standard output and its
// keyboard, there before the program's first operation and kept open, its
// title marked inactive, after the program has returned from main, until
// the user closes it. The program itself only sees pc.h's operations.
//
// A display that can show a window of its own implements ConsoleWindowHost
// beside Display. Every other display gets the text form: the PC screen is
// the window, and when the program has ended the inactive title is written
// as a line below its text.
#pragma once

#include <string>
#include <string_view>

namespace kitpc {

class Machine;

class ConsoleWindowHost {
 public:
  virtual ~ConsoleWindowHost() = default;
  // The window appears with this title, before the program runs.
  virtual void open_console_window(Machine& machine, std::string_view title) = 0;
  // The program has returned from main: the window shows this title now.
  virtual void mark_console_window_inactive(Machine& machine, std::string_view inactive_title) = 0;
  // Returns once the user has closed the window.
  virtual void wait_console_window_closed(Machine& machine) = 0;
};

// The title of a console window whose program has ended.
std::string inactive_title(std::string_view title);

// The host of this run's console window: the display itself where it
// implements the interface, the text form otherwise.
ConsoleWindowHost& console_window_host(Machine& machine);

}  // namespace kitpc
