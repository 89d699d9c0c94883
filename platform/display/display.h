// Where the virtual PC's screen, keyboard and mouse really are: a window, a
// terminal, or nothing at all (a headless run driven by a script). Programs
// never see which. A display is made before the machine and handed to it;
// it sees the machine only through two narrow doors: an input sink, for what
// the user (or the script) did, and a read-only view of the frame to show.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/graphics_screen.h"
#include "keyboard/keyboard.h"
#include "screen/canvas.h"
#include "screen/text_screen.h"

namespace kitpc {

class ConsoleWindowHost;

// The screenshot key, Ctrl-F5, which the window and the terminal keep for
// themselves: it takes a picture (InputSink::take_picture), as it does in
// other PC emulators.
constexpr Key picture_key{0x00, 0x62};

// What reaches the machine from outside.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void key(Key key) = 0;
  // The mouse in screen pixels (text rows are 16 pixels high here too).
  virtual void mouse_move(int x, int y) = 0;
  virtual void mouse_button(bool down) = 0;
  // A switch of the simulated board pressed or let go; a whole status byte
  // put on the port in place of the switches.
  virtual void board_switch(int number, bool down) = 0;
  virtual void board_status(int byte) = 0;
  // A disk taken out and another put in the drive.
  virtual void disk_swap(std::string_view drive_and_image) = 0;
  // The screen written to a file now, as --screen does at the end.
  virtual void snapshot(std::string_view path) = 0;
  // A picture of the screen with the board panel beside it, in the user's
  // pictures folder, named by the program and the time: the one line that
  // says where it went, or why it could not be made.
  virtual std::string take_picture() = 0;
  // The same with the board panel as the display shows it (320x480, with
  // the analyser where it is shown) in place of one drawn anew.
  virtual std::string take_picture(const Canvas& shown_panel) {
    (void)shown_panel;
    return take_picture();
  }
  // The run ends here (exit code 124); does not return.
  [[noreturn]] virtual void stop() = 0;
  // The user broke the run off (Ctrl-C three times): it ends here with exit
  // code 130; does not return.
  [[noreturn]] virtual void interrupt() = 0;
};

// A floppy drive as the window's panel and the terminal's kit menu show it.
struct DriveView {
  char letter = 'A';
  int disk = 0;      // the disk in it, from 1 in its set; 0 none
  int disks = 0;     // in its set
  std::string name;  // the inserted disk's directory name
  bool write_protected = false;
  bool busy = false;             // DOS is working on it: its activity light is on
  std::string label;             // the inserted disk's volume label, if any
  std::vector<std::string> set;  // the names of the set's disks, in order
  bool operator==(const DriveView&) const = default;
};

// What a display shows.
class FrameView {
 public:
  virtual ~FrameView() = default;
  // The floppy drives A: and B: that the run has, with their disks.
  virtual std::vector<DriveView> floppy_drives() const { return {}; }
  // The program is written for a board module (or --module chose one): a
  // program with none has the board panel's room for its drives.
  virtual bool uses_board() const { return true; }
  // The graphics screen is shown, not the text screen.
  virtual bool graphics_mode() const = 0;
  virtual const TextScreen& text() const = 0;
  virtual const GraphicsScreen& graphics() const = 0;
};

class Display {
 public:
  static constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max();

  virtual ~Display() = default;
  // The machine that takes this display in connects it, once, before the first pump.
  void connect(InputSink& input, const FrameView& frame) {
    input_ = &input;
    frame_ = &frame;
  }
  // Takes in what the user (or the script) did up to now and shows what
  // changed. Called on every operation, so it must be cheap when idle.
  virtual void pump() = 0;
  // Returns when the clock reaches `deadline_us`, or earlier, once input has
  // come in, when `wake_on_input`.
  virtual void wait(std::int64_t deadline_us, bool wake_on_input) = 0;
  // The orderly end of the run: the last picture, the terminal restored.
  virtual void close() {}
  // The end by a signal: only async-signal-safe work.
  virtual void emergency_restore() noexcept {}
  // The end of a program by a signal: the last picture stays where the
  // user sees it, with `line` (what ended the program) shown where the
  // display can. Called from the signal's handler under an alarm, since a
  // picture is more than async-signal-safe work.
  virtual void end_by_signal(const char* line) noexcept {
    (void)line;
    emergency_restore();
  }
  // A wait that input ends (a polling program's rest) ends too when another
  // process changes the simulated board.
  virtual bool rest_ends_on_board_change() const { return false; }
  // A graphics program runs only where graphics can be shown.
  virtual bool shows_graphics() const { return true; }
  // A display that shows a console program in a window of its own; null
  // where the PC screen is the window.
  virtual ConsoleWindowHost* console_window_host() { return nullptr; }

 protected:
  InputSink& input() { return *input_; }
  const FrameView& frame() const { return *frame_; }

 private:
  InputSink* input_ = nullptr;
  const FrameView* frame_ = nullptr;
};

}  // namespace kitpc
