#include "conwin/console_window.h"

#include "machine/machine.h"

namespace kitpc {

namespace {

// The window on the PC's own screen, for the terminal and headless displays.
class TextConsoleWindow final : public ConsoleWindowHost {
 public:
  void open_console_window(Machine&, std::string_view) override {}

  void mark_console_window_inactive(Machine& machine, std::string_view title) override {
    // Below the program's text, where the program's next line would have gone.
    TextScreen& screen = machine.screen();
    if (screen.cursor_x() != 0) screen.tty_write("\n");
    screen.tty_write(title);
  }

  void wait_console_window_closed(Machine& machine) override {
    // On the virtual clock there is no user to close the window: the run
    // goes on until the script or --until ends it. Elsewhere a key closes
    // it, since a terminal has no close button.
    for (;;) {
      machine.display().wait(machine, machine.until_us(), true);
      if (machine.now_us() >= machine.until_us()) machine.stop();
      Keyboard& keyboard = machine.keyboard();
      if (!keyboard.waiting()) continue;
      while (keyboard.waiting()) keyboard.next_code();
      if (!machine.virtual_time()) return;
    }
  }
};

}  // namespace

std::string inactive_title(std::string_view title) { return std::string(title) + " [Inactive]"; }

ConsoleWindowHost& console_window_host(Machine& machine) {
  if (auto* own = dynamic_cast<ConsoleWindowHost*>(&machine.display())) return *own;
  static TextConsoleWindow text_form;
  return text_form;
}

}  // namespace kitpc
