// The virtual PC of one run: its devices, wired to the clock, the board and
// the display it is handed, and the rules of time that tie them together.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bios/bios_machine.h"
#include "bios/bios_state.h"
#include "clock/clock.h"
#include "display/display.h"
#include "display/pixels/gif_movie.h"
#include "display/pixels/run_picture.h"
#include "dos/dos_files.h"
#include "dos/dos_memory.h"
#include "graphics/graphics_screen.h"
#include "keyboard/keyboard.h"
#include "log/event_log.h"
#include "machine/config.h"
#include "machine/session_record.h"
#include "mouse/mouse.h"
#include "ports/board_device.h"
#include "ports/board_store.h"
#include "ports/ports.h"
#include "screen/text_screen.h"
#include "speaker/speaker.h"
#include "trace/signal_trace.h"

namespace kitpc {

// What a machine is made of, built for it from the run's options.
struct MachineParts {
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Board> board;
  std::shared_ptr<BoardStore> board_store;  // the simulated board's state; null on a real board
  Module module = Module::leds;             // the board module the program is written for
};

// The machine is the display's input sink and shows it the frame, and the
// BIOS's machine.
class Machine final : private InputSink, private FrameView, public BiosMachine {
 public:
  // Opens the log and the trace the options ask for; throws EnvironmentError.
  Machine(Config config, MachineParts parts);
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const Config& config() const { return config_; }
  Clock& clock() { return *clock_; }
  bool virtual_time() const { return clock_->is_virtual(); }
  std::int64_t now_us() const { return clock_->now_us(); }
  Ports& ports() { return *ports_; }
  // The simulated board's state, or null on a real board.
  BoardStore* board_store() { return board_store_.get(); }
  TextScreen& screen() override { return screen_; }
  GraphicsScreen& graphics() { return graphics_; }
  const GraphicsScreen& graphics() const override { return graphics_; }
  // The screen shows the graphics screen, not the text screen.
  bool graphics_mode() const override { return graphics_mode_; }
  // Opens the graphics screen, cleared; a display that cannot show it ends
  // the program with a one-line message and exit code 2.
  void enter_graphics();
  // Back to the text mode of the start, cleared as a mode change clears it.
  void leave_graphics() override;
  Mouse& mouse() override { return mouse_; }
  Keyboard& keyboard() override { return keyboard_; }
  Speaker& speaker() { return speaker_; }
  EventLog& log() { return log_; }
  // DOS's drives and files.
  DosFiles& dos() { return *dos_; }
  // The memory pool DOS allocates from, and DOS's BREAK (Ctrl-C looked for
  // on every DOS call).
  DosMemory& dos_memory() override { return dos_memory_; }
  bool break_check() const { return break_check_; }
  void set_break_check(bool on) { break_check_ = on; }
  // The BIOS of the machine profile, with its low memory.
  BiosState& bios() override { return bios_; }
  Display& display() { return *display_; }
  // The display the run is shown on; the machine runs nothing before it has one.
  void attach_display(std::unique_ptr<Display> display);
  // The program runs in a console window with this title (display/console_window.h).
  void open_console_window(const std::string& title);
  Module module() const { return module_; }
  std::int64_t until_us() const { return until_us_; }

  // The cost of one operation: the virtual clock moves on 1 µs, input due by
  // now is taken in, and the run ends when its time is up.
  void tick();
  // A program looked at something (a port, the keyboard). When it keeps
  // seeing the same while nothing else happens, time moves on to the next
  // input instead of spinning through the same polls.
  enum class Probe { key, port_low, port_high, mouse, count };
  void observed(Probe probe, int value);
  // A program did something that is heard or logged (a port write, a tone,
  // a wait); its polling is not idle. What it draws counts only when the
  // picture really changes (see observed).
  void acted() { idle_polls_ = 0; }
  // A program read DOS's clock: from then on its idle polling rests briefly
  // on the real clock, since the time it reads changes with nobody telling.
  void clock_looked_at() { clock_looked_at_ = true; }
  // The program wrote or read a port; the signal trace follows the board's lines.
  void port_written(int port, std::uint16_t value);
  void port_read(int port, std::uint16_t value);
  void wait_ms(unsigned ms);
  int read_key_code();      // getch
  Key read_key() override;  // BIOS keyboard read
  bool key_waiting() override;
  void bell();

  // Writes the screen as --screen and --attrs do: a PNG in graphics mode or
  // when the name ends in .png, text otherwise. A failure is said in one
  // line and makes the run's exit code exit_output_failed.
  bool write_screen_file(const std::string& path);
  bool write_attrs_file(const std::string& path);
  // The run was ended from outside the program: by the script or --until
  // (exit_stopped), or by Ctrl-C pressed three times (exit_interrupted).
  static constexpr int exit_stopped = 124, exit_interrupted = 130, exit_output_failed = 2;
  [[noreturn]] void stop() override;
  [[noreturn]] void interrupt() override;
  // The program ended; writes the end-of-run files and restores the display.
  void finish(int exit_code);
  // From a fatal signal's handler: the log's `exit` line for the signal
  // that ended the program, async-signal-safe.
  void log_end_by_signal(int signal_number) noexcept;

 private:
  // What the BIOS notes.
  void text_mode_set(int mode) override;
  void mouse_looked_at(int signature) override { observed(Probe::mouse, signature); }
  // What the display hands in.
  void key(Key key) override;
  void mouse_move(int x, int y) override;
  void mouse_button(bool down) override;
  void board_switch(int number, bool down) override;
  void board_status(int byte) override;
  void disk_swap(std::string_view drive_and_image) override;
  void snapshot(std::string_view path) override;
  std::string take_picture() override;
  std::string take_picture(const Canvas& shown_panel) override;
  // The screen with the board panel beside it, as a PNG: the panel as a
  // display shows it, or drawn anew.
  bool write_picture(const std::string& path, const Canvas* shown_panel = nullptr);
  std::string take_picture_with(const Canvas* shown_panel);
  // What the display shows.
  const TextScreen& text() const override { return screen_; }
  std::vector<DriveView> floppy_drives() const override;
  bool uses_board() const override { return config_.module || config_.profile.module; }
  // Waits on the display, never past the end of the run.
  void wait_display(std::int64_t deadline_us, bool wake_on_input);
  // The program has ended: its console window shows so and stays until closed.
  void linger_in_console_window();
  // Ends the run from outside the program with `exit_code`.
  [[noreturn]] void end_run(int exit_code);
  // What the run wrote to the log and the trace goes out to their files:
  // at once, or once the last write out is 100 ms old.
  void flush_outputs();
  void flush_outputs_if_due();

  Config config_;
  std::unique_ptr<Clock> clock_;
  std::shared_ptr<BoardStore> board_store_;
  std::unique_ptr<Ports> ports_;
  TextScreen screen_;
  GraphicsScreen graphics_;
  bool graphics_mode_ = false;
  Mouse mouse_{graphics_};
  std::unique_ptr<SignalTrace> trace_;
  std::unique_ptr<SessionRecord> record_;
  // The screen and the panel, for --movie: looked at every hundredth of a
  // second of the run and before every wait, a frame where they changed.
  std::unique_ptr<RunPicture> movie_picture_;
  std::unique_ptr<GifMovie> movie_;
  std::int64_t next_film_us_ = 0;
  void film();
  // The board's switches as the user last left them (pressed or latched), for the record.
  void record_switches();
  Keyboard keyboard_;
  Speaker speaker_;
  EventLog log_;
  std::unique_ptr<DosFiles> dos_;
  DosMemory dos_memory_;
  bool break_check_ = false;
  BiosState bios_;
  // When DOS last worked on the disks of A: and B:, for their activity lights.
  std::array<std::int64_t, 2> floppy_used_us_ = {-1, -1};
  std::unique_ptr<Display> display_;
  Module module_ = Module::leds;
  std::int64_t until_us_ = Display::forever;
  std::array<int, static_cast<int>(Probe::count)> last_seen_{};
  // What the program sees, noted at the start of a run of identical polls
  // and compared at its end.
  void mark_visible_state();
  bool visible_state_unchanged() const;
  int idle_polls_ = 0;
  bool clock_looked_at_ = false;
  bool idle_mark_graphics_ = false;
  std::uint64_t idle_mark_graphics_generation_ = 0;
  std::uint64_t idle_jumps_ = 0;
  std::uint32_t ticks_ = 0;     // operations, to look at the outputs' clock now and then
  bool output_failed_ = false;  // an output was lost: the run fails
  bool exit_logged_ = false;
  bool stopping_ = false;
  bool finished_ = false;
  bool display_closed_ = false;
  // The title of a Windows console program's console window (empty for
  // other programs), and whether the window is being kept open after main
  // returned (inside the exit handlers).
  std::string console_window_title_;
  bool lingering_ = false;
};

// The program's own name, as it was started.
std::string program_name();

}  // namespace kitpc
