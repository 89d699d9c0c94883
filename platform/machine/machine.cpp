#include "machine/machine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <unistd.h>

#include "base/output_file.h"
#include "base/data_directory.h"
#include "bios/bios.h"
#include "display/console_window.h"
#include "dos/host_command.h"
#include "graphics/png_image.h"
#include "screen/text_cells.h"

namespace kitpc {

namespace {
// Consecutive identical polls after which a poll loop counts as idle; on the
// real clock the machine then rests until input comes, or for a while:
// what arrives from another process (a switch pressed in `kit board`) is
// seen that much later at most.
constexpr int idle_poll_limit = 2000;
constexpr int real_idle_poll_limit = 20;
constexpr std::int64_t real_idle_rest_us = 20000;
// A display that ends the rest at another process's change to the board
// lets it last longer: only what nobody tells of is then seen that much
// later. DOS's clock is such a thing, so a program that has read it rests
// 50 ms at most (it may be waiting for a time); so is the host's own clock,
// which a program could read past the machine, and a file another process
// writes: half a second at most.
constexpr std::int64_t told_clock_rest_us = 50000;
constexpr std::int64_t told_idle_rest_us = 500000;
constexpr std::int64_t headless_default_until_us = 3600LL * 1000 * 1000;
// How long a drive's activity light stays on after DOS used its disk.
constexpr std::int64_t activity_light_us = 300000;

bool write_file(const std::string& path, const std::string& text) {
  const int fd = open_output(path);
  int error = fd < 0 ? errno : 0;
  for (std::size_t done = 0; fd >= 0 && error == 0 && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0) return true;
  std::fprintf(stderr, "kit: cannot write %s: %s\n", printable(path).c_str(), output_error(error).c_str());
  return false;
}

// The text screen as a monitor shows it, in the PC's 8x16 font, blinking
// characters in their visible phase and without the cursor: 640x400 pixels
// at the top of a 640x480 picture, the cells of a 40-column mode twice as wide.
bool write_text_png(const std::string& path, const TextScreen& screen) {
  const int width = cell_pixel_width(screen);
  std::array<std::uint8_t, 16 * cell_pixel_height> colours;
  auto picture = std::make_unique<GraphicsScreen>();
  for (int row = 0; row < TextScreen::rows; ++row)
    for (int column = 0; column < screen.columns(); ++column) {
      cell_pixels(screen, column, row, /*blink_on=*/true, colours);
      for (int y = 0; y < cell_pixel_height; ++y)
        picture->write_row(column * width, row * cell_pixel_height + y, &colours[std::size_t(y * width)], width);
    }
  return write_png(path, *picture);
}

// A drive option names a drive that is there: a mistyped letter would
// leave the drive meant without what it asked for.
void check_drive_letter(std::string_view option, char letter, const Config& config) {
  std::string mapped;
  for (const DriveOption& d : config.drives) mapped += d.letter;
  if (mapped.empty()) mapped = "C";  // the current directory
  if (mapped.find(letter) != std::string::npos) return;
  std::string list;
  for (const char l : mapped) list += (list.empty() ? "" : ", ") + std::string(1, l) + ":";
  throw UsageError(std::string(option) + ": no drive " + letter + ": (the drives are " + list + "; --drive " + letter +
                   "=DIR maps one)");
}

// The drives as the options give them.
DosSetup dos_setup(const Config& config) {
  for (const char letter : config.readonly) check_drive_letter("--readonly", letter, config);
  for (const CapacityOption& capacity : config.capacity) check_drive_letter("--capacity", capacity.letter, config);
  for (const std::string& bad : config.bad) check_drive_letter("--bad", bad[0], config);
  DosSetup setup;
  for (const DriveOption& option : config.drives) {
    DosDriveSetup drive{option.letter, option.disks, config.readonly.find(option.letter) != std::string::npos,
                        std::nullopt};
    for (const CapacityOption& capacity : config.capacity)
      if (capacity.letter == option.letter) drive.capacity_kb = capacity.kb;
    setup.drives.push_back(std::move(drive));
  }
  setup.current_drive = config.cd_drive;
  setup.current_dir = config.cd_dir;
  for (const ExecOption& exec : config.exec)
    if (std::optional<std::vector<std::string>> words = command_words(exec.command))
      setup.programs.push_back({exec.name, std::move(*words)});
  setup.bad_files = config.bad;
  return setup;
}

bool ends_with_png(const std::string& path) {
  return path.size() >= 4 &&
         (path.compare(path.size() - 4, 4, ".png") == 0 || path.compare(path.size() - 4, 4, ".PNG") == 0);
}
}  // namespace

std::string program_name() { return program_invocation_short_name; }

Machine::Machine(Config config, MachineParts parts)
    : config_(std::move(config)),
      clock_(std::move(parts.clock)),
      board_store_(std::move(parts.board_store)),
      dos_memory_(config_.memory_kb.value_or(512)),
      module_(parts.module) {
  if (config_.until_us) until_us_ = *config_.until_us;
  else if (clock_->is_virtual()) until_us_ = headless_default_until_us;
  const VideoAdapter adapter = video_adapter_from_name(config_.video).value_or(VideoAdapter::vga);
  const int start_mode = config_.mode.value_or(adapter_start_mode(adapter));
  if (!text_mode(start_mode)) throw UsageError("--mode: " + std::to_string(start_mode) + " is not a text mode");
  if (!adapter_has_text_mode(adapter, start_mode))
    throw UsageError("--mode: the " + (config_.video.empty() ? std::string("vga") : config_.video) +
                     " adapter has no mode " + std::to_string(start_mode));
  screen_.set_mode(start_mode);
  bios_.adapter = adapter;
  bios_.maker = machine_maker_from_name(config_.machine).value_or(MachineMaker::pc);
  bios_.start_mode = start_mode;
  bios_.floppies = config_.floppies.value_or(0);
  // The drives are checked before any output is opened or the board touched.
  dos_ = std::make_unique<DosFiles>(dos_setup(config_));
  dos_->note = [this](const std::string& line) { log_.write(now_us(), "%s", line.c_str()); };
  dos_->activity = [this](char letter) {
    if (letter == 'A' || letter == 'B') floppy_used_us_[static_cast<std::size_t>(letter - 'A')] = now_us();
  };
  ports_ = std::make_unique<Ports>(std::move(parts.board));
  // The outputs are opened before the board changes, so that a refused one leaves it as it was.
  if (!config_.log.empty()) log_.open(config_.log);
  if (!config_.trace.empty()) trace_ = std::make_unique<SignalTrace>(config_.trace, ports_->board().read_data());
  if (!config_.record.empty()) record_ = std::make_unique<SessionRecord>(config_.record, program_name());
  if (!config_.movie.empty()) {
    movie_ = std::make_unique<GifMovie>(config_.movie, RunPicture::width, RunPicture::height);
    movie_picture_ = std::make_unique<RunPicture>(static_cast<const FrameView&>(*this), board_store_.get(),
                                                  board_store_ ? nullptr : &ports_->board());
  }
  if (board_store_) {
    board_store_->update([&](BoardState& s) {
      select_module(s, module_);  // a module newly plugged on starts at rest
      // The idle bits are the port's: they stay as a board view set them
      // unless the run asks for its own, or the program was written for one form.
      if (config_.idle_low) s.idle_low = *config_.idle_low;
      else if (config_.profile.idle_low) s.idle_low = *config_.profile.idle_low;
      s.status_override = -1;  // a fixed status byte belongs to the run that set it
    });
    board_store_->time_lines_by(clock_.get());  // the lines' history counts from the run's start
  }
  record_switches();  // those held from before the run
}

Machine::~Machine() {
  // The board may outlive the run (a view holds it): it stops asking this clock.
  if (board_store_) {
    try {
      board_store_->time_lines_by(nullptr);
    } catch (const BoardError&) {
      // The board file is gone: there is nothing to time any more.
    }
  }
}

void Machine::attach_display(std::unique_ptr<Display> display) {
  display_ = std::move(display);
  display_->connect(*this, *this);
}

void Machine::open_console_window(const std::string& title) {
  console_window_title_ = title;
  if (ConsoleWindowHost* host = display_->console_window_host()) host->open_console_window(title);
}

void Machine::key(Key key) {
  if (record_) record_->key(now_us(), key);
  keyboard_.press(key);
}

void Machine::mouse_move(int x, int y) {
  if (record_) record_->mouse_move(now_us(), x, y);
  mouse_.host_move(x, y);
}

void Machine::mouse_button(bool down) {
  if (record_) record_->mouse_button(now_us(), down);
  mouse_.host_button(down);
}

// A switch pressed or latched on the panel, in the terminal's board view or
// in `kit board` changes the board file, not through the machine: the
// record takes the switches as the program sees them, at its reads.
void Machine::record_switches() {
  if (!record_ || !board_store_) return;
  const BoardState s = board_store_->snapshot();
  record_->switches(now_us(), static_cast<std::uint8_t>(s.held | s.toggled));
}

void Machine::board_switch(int number, bool down) {
  if (!board_store_) return;
  board_store_->update([&](BoardState& s) {
    const auto bit = static_cast<std::uint8_t>(1u << number);
    s.held = down ? (s.held | bit) : (s.held & ~bit);
  });
}

void Machine::board_status(int byte) {
  if (record_) record_->status(now_us(), byte);
  if (board_store_) board_store_->update([&](BoardState& s) { s.status_override = static_cast<std::int16_t>(byte); });
}

void Machine::disk_swap(std::string_view drive_and_disk) {
  if (drive_and_disk.empty()) return;
  const std::string_view which = drive_and_disk.size() > 2 ? drive_and_disk.substr(2) : std::string_view();
  const std::optional<int> disk = dos_->change_disk(drive_and_disk[0], which);
  if (!disk) return;  // no such drive or disk: nothing changes
  if (record_) record_->disk(now_us(), drive_and_disk[0], *disk);
  if (*disk > 0) log_.write(now_us(), "disk %c %d", drive_and_disk[0], *disk);
  else log_.write(now_us(), "disk %c -", drive_and_disk[0]);
  acted();
}

std::vector<DriveView> Machine::floppy_drives() const {
  std::vector<DriveView> drives;
  for (const char letter : {'A', 'B'}) {
    const std::optional<DosFiles::DiskStatus> status = dos_->disk_status(letter);
    if (!status) continue;
    const std::int64_t used = floppy_used_us_[static_cast<std::size_t>(letter - 'A')];
    drives.push_back({letter, status->disk, status->disks, status->name, status->readonly,
                      used >= 0 && now_us() - used < activity_light_us, status->label, status->names});
  }
  return drives;
}

void Machine::snapshot(std::string_view path) { write_screen_file(std::string(path)); }

bool Machine::write_picture(const std::string& path, const Canvas* shown_panel) {
  RunPicture picture(*this, board_store_.get(), board_store_ ? nullptr : &ports_->board());
  Canvas shot = picture.draw(static_cast<std::uint32_t>(now_us() / 1000));
  if (shown_panel && shown_panel->width == BoardPanel::width && shown_panel->height == shot.height)
    for (int y = 0; y < shot.height; ++y)
      std::copy_n(shown_panel->pixels.begin() + std::ptrdiff_t(y) * BoardPanel::width, BoardPanel::width,
                  shot.pixels.begin() + std::ptrdiff_t(y) * shot.width + RunPicture::screen_width);
  return write_picture_png(path, shot);
}

std::string Machine::take_picture() { return take_picture_with(nullptr); }
std::string Machine::take_picture(const Canvas& shown_panel) { return take_picture_with(&shown_panel); }

std::string Machine::take_picture_with(const Canvas* shown_panel) {
  namespace fs = std::filesystem;
  try {
    const fs::path dir = kit_pictures_directory();
    char stamp[32] = "";
    // Not std::time: the trainer programs have a global of that name.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    const std::string stem = program_name() + "-" + stamp;
    fs::path path = dir / (stem + ".png");
    for (int n = 2; fs::exists(path); ++n) path = dir / (stem + "-" + std::to_string(n) + ".png");
    if (!write_picture(path.string(), shown_panel)) return "no picture: cannot write " + printable(path.string());
    return "picture saved as " + printable(path.string());
  } catch (const EnvironmentError& e) {
    return std::string("no picture: ") + e.what();
  }
}

void Machine::film() {
  constexpr std::int64_t film_interval_us = 10000;  // GIF's unit of time
  next_film_us_ = now_us() + film_interval_us;
  const auto now_ms = static_cast<std::uint32_t>(now_us() / 1000);
  if (movie_picture_->changed(now_ms)) movie_->frame(movie_picture_->draw(now_ms), now_us());
}

void Machine::wait_display(std::int64_t deadline_us, bool wake_on_input) {
  if (movie_) film();  // what the program leaves on the screen is in the movie from now, not from after the wait
  display_->wait(std::min(deadline_us, until_us_), wake_on_input);
}

void Machine::tick() {
  if (virtual_time()) static_cast<VirtualClock&>(*clock_).advance(1);
  if ((++ticks_ & 0xFFF) == 0) flush_outputs_if_due();
  display_->pump();
  if (movie_ && clock_->now_us() >= next_film_us_) film();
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
  const int limit =
      virtual_time() ? idle_poll_limit + static_cast<int>(idle_jumps_ % idle_poll_limit) : real_idle_poll_limit;
  if (++idle_polls_ < limit) return;
  idle_polls_ = 0;
  // A program that keeps redrawing the same picture is as idle as one that
  // draws nothing; one whose picture changes is not.
  if (!visible_state_unchanged()) return;
  ++idle_jumps_;
  // Nothing the program can see changes before the next input: on the
  // virtual clock jump to it; on a real one, rest until input comes, or for
  // a while. What the run wrote is out before a real rest.
  if (virtual_time()) flush_outputs_if_due();
  else flush_outputs();
  const std::int64_t rest_us = !display_->rest_ends_on_board_change() ? real_idle_rest_us
                               : clock_looked_at_                     ? told_clock_rest_us
                                                                      : told_idle_rest_us;
  wait_display(virtual_time() ? Display::forever : now_us() + rest_us, true);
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
  if (record_ && ((port & 0xFFFF) == parallel_base + 1 || (port & 0xFFFF) == parallel_base)) record_switches();
  if (!trace_) return;
  if ((port & 0xFFFF) == parallel_base + 1) trace_->status(now_us(), static_cast<std::uint8_t>(value));
  if ((port & 0xFFFF) == parallel_base) trace_->status(now_us(), static_cast<std::uint8_t>(value >> 8));
}

void Machine::wait_ms(unsigned ms) {
  // On the real clock what the run wrote is out before it rests; on the
  // virtual one at most every 100 ms of the host's time.
  if (virtual_time()) flush_outputs_if_due();
  else flush_outputs();
  const std::int64_t deadline = now_us() + static_cast<std::int64_t>(ms) * 1000;
  if (deadline >= until_us_) {
    wait_display(until_us_, false);
    stop();
  }
  wait_display(deadline, false);
  acted();
}

void Machine::flush_outputs_if_due() {
  log_.flush_if_due();
  if (record_) record_->flush_if_due();
  if (trace_) trace_->flush_if_due();
}

void Machine::flush_outputs() {
  log_.flush();
  if (record_) record_->flush();
  if (trace_) trace_->flush();
}

bool Machine::key_waiting() {
  tick();
  const bool waiting = keyboard_.waiting();
  observed(Probe::key, waiting);
  return waiting;
}

int Machine::read_key_code() {
  tick();
  // What the run wrote is out before it waits for a key, however long.
  if (!keyboard_.waiting()) flush_outputs();
  while (!keyboard_.waiting()) {
    wait_display(until_us_, true);
    if (now_us() >= until_us_) stop();
  }
  acted();
  return *keyboard_.next_code();
}

Key Machine::read_key() {
  tick();
  // What the run wrote is out before it waits for a key, however long.
  if (!keyboard_.waiting()) flush_outputs();
  while (!keyboard_.waiting()) {
    wait_display(until_us_, true);
    if (now_us() >= until_us_) stop();
  }
  acted();
  return *keyboard_.next_key();
}

void Machine::text_mode_set(int mode) { log_.write(now_us(), "text %d", mode); }

void Machine::bell() {
  // The BIOS beep is heard, not logged: the program did not call the speaker.
  speaker_.bell();
}

void Machine::enter_graphics() {
  tick();
  if (!display_->shows_graphics()) {
    display_->close();
    display_closed_ = true;
    std::fprintf(stderr, "kit: %s draws graphics and needs the window display: run it on a graphical desktop\n",
                 program_name().c_str());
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

bool Machine::write_screen_file(const std::string& path) {
  bool written = true;
  if (!graphics_mode_ && !ends_with_png(path)) {
    written = write_file(path, screen_.dump_text());
  } else if (!(graphics_mode_ ? write_png(path, graphics_) : write_text_png(path, screen_))) {
    std::fprintf(stderr, "kit: cannot write %s\n", printable(path).c_str());
    written = false;
  }
  if (!written) output_failed_ = true;
  return written;
}

bool Machine::write_attrs_file(const std::string& path) {
  const bool written = write_file(path, screen_.dump_attributes());
  if (!written) output_failed_ = true;
  return written;
}

void Machine::stop() { end_run(exit_stopped); }

void Machine::interrupt() { end_run(exit_interrupted); }

void Machine::end_run(int exit_code) {
  stopping_ = true;
  // Inside the exit handlers exit may not be called again: finish here.
  if (lingering_) {
    finish(exit_code);
    std::fflush(nullptr);
    _exit(output_failed_ ? exit_output_failed : exit_code);
  }
  std::exit(exit_code);
}

void Machine::linger_in_console_window() {
  lingering_ = true;
  const std::string title = inactive_title(console_window_title_);
  if (ConsoleWindowHost* host = display_->console_window_host()) {
    host->mark_console_window_inactive(title);
    host->wait_console_window_closed();
    return;
  }
  // The PC screen is the window: the title goes below the program's text,
  // where its next line would have gone.
  if (screen_.cursor_x() != 0) screen_.tty_write("\n");
  screen_.tty_write(title);
  // On the virtual clock there is no user to close the window: the run goes
  // on until the script or --until ends it. Elsewhere a key closes it, since
  // a terminal has no close button.
  for (;;) {
    wait_display(until_us_, true);
    if (now_us() >= until_us_) stop();
    if (!keyboard_.waiting()) continue;
    while (keyboard_.waiting()) keyboard_.next_code();
    if (!virtual_time()) return;
  }
}

void Machine::log_end_by_signal(int signal_number) noexcept {
  if (finished_ || exit_logged_) return;
  exit_logged_ = true;
  char text[] = "exit signal NN";
  std::size_t at = sizeof "exit signal " - 1;
  if (signal_number >= 10) text[at++] = static_cast<char>('0' + signal_number / 10 % 10);
  text[at++] = static_cast<char>('0' + signal_number % 10);
  text[at] = '\0';
  log_.write_on_signal(now_us(), text);
}

void Machine::finish(int exit_code) {
  if (finished_) return;
  // The program's end is logged when main returns, before a console window
  // waits to be closed.
  if (!stopping_ && !exit_logged_) {
    exit_logged_ = true;
    log_.write(now_us(), "exit %d", exit_code);
    log_.flush();
  }
  if (!console_window_title_.empty() && !stopping_) linger_in_console_window();
  finished_ = true;
  if (stopping_) log_.write(now_us(), "stop");
  if (!config_.screen.empty()) write_screen_file(config_.screen);
  if (!config_.attrs.empty()) write_attrs_file(config_.attrs);
  if (!log_.close()) output_failed_ = true;
  if (trace_ && !trace_->close(now_us())) output_failed_ = true;
  if (record_ && !record_->stop(now_us(), !stopping_)) output_failed_ = true;
  if (movie_) {
    film();
    if (!movie_->close(now_us())) output_failed_ = true;
  }
  if (!display_closed_) display_->close();
  // A lost output is a failed run, whatever the program returned.
  if (output_failed_) {
    std::fflush(nullptr);
    _exit(exit_output_failed);
  }
}

}  // namespace kitpc
