#include "display/window/window_display.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "display/console_window.h"
#include "display/pixels/board_panel.h"
#include "display/pixels/drives_panel.h"
#include "display/window/sdl_keys.h"
#include "display/window/sdl_window.h"
#include "display/window/speaker_audio.h"
#include "ports/board_watch.h"

namespace kitpc {

namespace {

constexpr int screen_width = 640, screen_height = 480;
constexpr std::int64_t frame_us = 16667;  // at most 60 pictures a second
// While the program waits and nothing moves, what can change without telling
// the window (a real board's lines, a drive's light going out, the sound
// ending) is looked for this often. A simulated board tells of its changes.
constexpr std::int64_t idle_check_us = 50000;
constexpr std::int64_t event_poll_us = 1000;  // input is taken in every millisecond of a busy program
constexpr std::int64_t blink_us = 500000, cursor_blink_us = 250000;
// The last stretch of a delay is slept on the clock alone, to its deadline
// exactly, whatever the desktop sends meanwhile. A wait that input may end
// (a polling program's rest) has no such stretch: it sleeps once.
constexpr std::int64_t final_stretch_us = 1500;
// How long the window stays up, saying what ended it, after a signal ended
// the program (the signal handler's alarm allows a little more).
constexpr std::uint32_t signal_line_ms = 5000;
// A picture slowed by a busy host counts as no dearer than this.
constexpr std::int64_t max_render_cost_us = 5000;
// How long the title says where a picture went.
constexpr std::int64_t picture_title_us = 5000000;

// It is also the console window of a Windows console program.
class WindowDisplay final : public Display, public ConsoleWindowHost {
 public:
  WindowDisplay(const std::string& title, Clock& clock, Speaker& speaker, EventLog& log, BoardStore* board_store,
                Board* board)
      : window_(std::make_unique<SdlWindow>(title, screen_width + BoardPanel::width, screen_height)),
        panel_(board_store, board_store ? nullptr : board),
        board_store_(board_store),
        board_watch_(board_store ? std::make_unique<BoardWatch>(*board_store) : nullptr),
        audio_(std::make_unique<SpeakerAudio>()),
        clock_(clock),
        speaker_(speaker),
        title_(title) {
    speaker_.attach(audio_.get());
    if (!audio_->has_device()) log.write(clock_.now_us(), "audio none");
  }

  void pump() override {
    const std::int64_t now = clock_.now_us();
    if (now < next_poll_us_) return;
    next_poll_us_ = now + event_poll_us;
    SDL_Event e;
    while (window_ && window_->next_event(e)) handle(e);
    if (now >= next_frame_us_) render();
  }

  void wait(std::int64_t deadline_us, bool wake_on_input) override {
    auto* clock = dynamic_cast<RealClock*>(&clock_);
    const std::int64_t stretch_us = wake_on_input ? 0 : final_stretch_us;
    // A wait that input ends ends too when another process changes the board.
    const std::uint64_t board_before = wake_on_input && board_store_ ? board_store_->generation() : 0;
    input_arrived_ = false;
    for (;;) {
      std::int64_t now = clock_.now_us();
      if (now >= deadline_us || (wake_on_input && input_arrived_)) break;
      bool frame_due = now >= next_frame_us_;
      // A picture that could make the wait late waits for the next wait;
      // each one put off so lowers the guess of its cost, so that short
      // waits (a polling program's rests) cannot put pictures off for ever.
      if (frame_due) {
        if (now + render_cost_us_ + stretch_us < deadline_us) {
          render(true);
          now = clock_.now_us();
          frame_due = false;
        } else {
          render_cost_us_ -= render_cost_us_ / 4;
        }
      }
      if (deadline_us - now <= stretch_us) {
        if (clock) clock->sleep_until(deadline_us);
        break;
      }
      std::int64_t wake_us = deadline_us - stretch_us;
      if (!frame_due) wake_us = std::min(wake_us, next_frame_us_);
      if (title_restore_us_ > now) wake_us = std::min(wake_us, title_restore_us_);
      if (wake_us <= now) continue;
      // A sleep longer than a frame is cut short by another process's change
      // to the board; a shorter one ends with a look at it anyway.
      const bool watch = board_watch_ && (wake_on_input || wake_us - now > frame_us);
      if (watch) board_watch_->arm(wake_on_input ? board_before : shown_board_generation_);
      const bool board_changed = window_->wait(wake_us - now, watch ? board_watch_->fd() : -1);
      if (board_changed && wake_on_input) input_arrived_ = true;
      SDL_Event e;
      bool any = false;
      while (window_ && window_->next_event(e)) {
        handle(e);
        any = true;
      }
      // Input may change the picture (the panel), and so does the board: looked at again soon.
      if (any || board_changed) next_frame_us_ = std::min(next_frame_us_, last_render_us_ + frame_us);
    }
    // What the program does next is looked at as a busy program's is.
    next_frame_us_ = std::min(next_frame_us_, last_render_us_ + frame_us);
    next_poll_us_ = clock_.now_us() + event_poll_us;
  }

  bool rest_ends_on_board_change() const override { return board_watch_ != nullptr; }

  // The window closes at once.
  ConsoleWindowHost* console_window_host() override { return this; }

  void close() override {
    speaker_.attach(nullptr);
    closed_ = true;
    board_watch_.reset();
    audio_.reset();
    window_.reset();
  }

  // The last picture stays up for a few seconds with the line in the title
  // bar, until a key, a click or the close button ends it sooner.
  void end_by_signal(const char* line) noexcept override {
    try {
      if (closed_) return;
      std::string title(line);
      while (!title.empty() && title.back() == '\n') title.pop_back();
      window_->set_title(title);
      redraw_ = true;
      render();
      const std::uint32_t until = SDL_GetTicks() + signal_line_ms;
      for (SDL_Event e; SDL_GetTicks() < until;) {
        if (!SDL_WaitEventTimeout(&e, 100)) continue;
        const bool closing =
            e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
        if (closing || e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN) break;
        if (e.type == SDL_WINDOWEVENT) {
          redraw_ = true;
          render();
        }
      }
      close();
    } catch (...) {}
  }

  void open_console_window(std::string_view title) override {
    title_ = title;
    window_->set_title(title_);
  }

  void mark_console_window_inactive(std::string_view title) override {
    title_ = title;
    window_->set_title(title_);
    render();
  }

  // Closing the window now ends the run in order, with the program's own exit code.
  void wait_console_window_closed() override {
    console_closes_ = true;
    while (!console_closed_) wait(forever, true);
  }

 private:
  void handle(const SDL_Event& e) {
    if (closed_) return;
    switch (e.type) {
      case SDL_QUIT:
      case SDL_WINDOWEVENT:
        if (e.type == SDL_WINDOWEVENT && e.window.event != SDL_WINDOWEVENT_CLOSE) {
          redraw_ = true;  // shown, exposed or resized
          break;
        }
        if (!console_closes_) input().stop();
        console_closed_ = input_arrived_ = true;
        break;
      case SDL_KEYDOWN: {
        const SDL_Scancode sc = e.key.keysym.scancode;
        const auto analyser = analyser_key_from_sdl(sc, e.key.keysym.mod);
        if ((e.key.keysym.mod & KMOD_ALT) && keypad_digit(sc)) {
          alt_code_.digit(*keypad_digit(sc));
        } else if (analyser && frame().uses_board()) {
          if (panel_.analyser_key(*analyser)) input_arrived_ = true;  // the panel is drawn again soon
        } else if (auto key = pc_key_from_sdl(sc, e.key.keysym.mod); key == picture_key) {
          // The title says where the picture went, for a while.
          window_->set_title(title_ + " - " + input().take_picture(panel_canvas_));
          title_restore_us_ = clock_.now_us() + picture_title_us;
        } else if (key) {
          input().key(*key);
          input_arrived_ = true;
        }
        break;
      }
      case SDL_KEYUP:
        if (e.key.keysym.scancode == SDL_SCANCODE_LALT || e.key.keysym.scancode == SDL_SCANCODE_RALT) {
          if (auto key = alt_code_.release()) {
            input().key(*key);
            input_arrived_ = true;
          }
        }
        break;
      case SDL_MOUSEWHEEL:
        if (frame().uses_board() && panel_.mouse_wheel(mouse_x_ - screen_width, mouse_y_, e.wheel.y))
          input_arrived_ = true;
        break;
      case SDL_MOUSEMOTION: {
        const SDL_Point at = window_->to_logical(e.motion.x, e.motion.y);
        mouse_x_ = at.x;
        mouse_y_ = at.y;
        if (at.x < screen_width) {
          host_move(at.x, at.y);
          input_arrived_ = true;
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const SDL_Point at = window_->to_logical(e.button.x, e.button.y);
        if (at.x >= screen_width || (!down && panel_has_button_)) {
          const int px = at.x - screen_width;
          const std::optional<std::string> change = !down ? std::nullopt
                                                    : frame().uses_board()
                                                        ? DrivesPanel::press(px, at.y, shown_drives_)
                                                        : DrivesPanel::press_large(px, at.y, shown_drives_);
          if (change) {
            input().disk_swap(*change);
          } else if (down && frame().uses_board()) {
            panel_has_button_ = panel_.mouse_down(px, at.y, e.button.button == SDL_BUTTON_RIGHT);
          } else {
            panel_.mouse_up();
            panel_has_button_ = false;
          }
          input_arrived_ = true;
        } else if (e.button.button == SDL_BUTTON_LEFT) {
          host_move(at.x, at.y);
          input().mouse_button(down);
          input_arrived_ = true;
        }
        break;
      }
      default: break;
    }
  }

  // The PC mouse counts in pixels of the picture: 640x480 in graphics, 640x400 in text.
  void host_move(int x, int y) {
    // Clamped first: an event from far outside the picture must not overflow.
    const int height = frame().graphics_mode() ? screen_height : text_picture_height;
    input().mouse_move(std::clamp(x, 0, screen_width - 1),
                       std::clamp(y, 0, screen_height - 1) * height / screen_height);
  }

  // How the text screen looks now, beyond its video memory.
  struct TextLook {
    int cursor_x, cursor_y;
    std::uint8_t cursor_start, cursor_end;
    bool blink_on, cursor_on;
    bool operator==(const TextLook&) const = default;
  };
  TextLook text_look(const TextScreen& t, std::int64_t now) const {
    return {t.cursor_x(),
            t.cursor_y(),
            t.cursor_start(),
            t.cursor_end(),
            !text_blinks_ || now / blink_us % 2 == 0,
            t.cursor_visible() && now / cursor_blink_us % 2 == 0};
  }

  // Whether the PC's screen looks different from what the window shows.
  bool screen_changed(std::int64_t now) const {
    if (screen_canvas_.pixels.empty() || shown_graphics_ != frame().graphics_mode()) return true;
    if (frame().graphics_mode()) return frame().graphics().generation() != shown_generation_;
    // The text screen's generation moves on every real change, direct writes
    // to video memory included; a program that blanks a line and writes the
    // same text again moves it too, so what it shows is compared then.
    const TextScreen& t = frame().text();
    if (!(text_look(t, now) == shown_look_)) return true;
    if (t.generation() == shown_text_generation_) return false;
    return t.columns() != shown_columns_ || t.memory() != shown_memory_;
  }

  // Brings the text picture up to date: the cells that changed, those the
  // cursor left or entered, and those with the blink bit when blinking text
  // changed phase.
  void draw_text(const TextScreen& t, std::int64_t now) {
    text_blinks_ = t.any_blinking();
    const TextLook look = text_look(t, now);
    const bool whole = t.columns() != shown_columns_ || screen_canvas_.width != text_picture_width ||
                       screen_canvas_.height != text_picture_height;
    const bool blink_phase = look.blink_on != shown_look_.blink_on;
    if (whole) {
      screen_canvas_ = draw_text_screen(t, look.blink_on, false);
      screen_part_ = {0, 0, screen_canvas_.width, screen_canvas_.height};
    } else {
      const int cell_width = screen_canvas_.width / t.columns();
      auto cell = [&](int x, int y) {
        draw_text_cell(screen_canvas_, t, x, y, look.blink_on);
        const SDL_Rect r{x * cell_width, y * 16, cell_width, 16};
        if (SDL_RectEmpty(&screen_part_)) screen_part_ = r;
        else SDL_UnionRect(&screen_part_, &r, &screen_part_);
      };
      const auto& memory = t.memory();
      const int columns = t.columns();
      for (std::size_t i = 0; i < std::size_t(columns * TextScreen::rows * 2); i += 2)
        if (memory[i] != shown_memory_[i] || memory[i + 1] != shown_memory_[i + 1] ||
            (blink_phase && (memory[i + 1] & 0x80)))
          cell(int(i / 2) % columns, int(i / 2) / columns);
      cell(std::clamp(shown_look_.cursor_x, 0, columns - 1), std::clamp(shown_look_.cursor_y, 0, TextScreen::rows - 1));
      cell(t.cursor_x(), t.cursor_y());
    }
    if (look.cursor_on) draw_text_cursor(screen_canvas_, t);
    shown_memory_ = t.memory();
    shown_text_generation_ = t.generation();
    shown_columns_ = t.columns();
    shown_look_ = look;
  }

  // Draws and presents a new picture when, and only when, something in it
  // changed; otherwise this costs a few comparisons.
  // `waiting`: the program waits, so only input, the board's other users
  // and the timers of blinking and animations can change the picture.
  void render(bool waiting = false) {
    if (closed_) return;
    const std::int64_t started = clock_.now_us();
    last_render_us_ = started;
    if (board_store_) shown_board_generation_ = board_store_->generation();
    audio_->settle();
    if (title_restore_us_ && started >= title_restore_us_) {
      window_->set_title(title_);
      title_restore_us_ = 0;
    }
    const bool screen = screen_changed(started);
    const std::uint32_t now_ms = std::uint32_t(started / 1000);
    const bool uses_board = frame().uses_board();
    const bool board = uses_board && panel_.needs_draw(now_ms);
    std::vector<DriveView> drives = frame().floppy_drives();
    const bool panel = board || drives != shown_drives_ || (!uses_board && redraw_);
    // While the program waits, a picture that does not change is looked at
    // again only for what changes untold: a real board's lines, a drive's
    // light, the end of a sound, the analyser's scrolling.
    const bool untold = !board_store_ || audio_->playing() || scrolling_analyser() ||
                        std::any_of(drives.begin(), drives.end(), [](const DriveView& d) { return d.busy; });
    next_frame_us_ = !waiting ? started + frame_us : untold ? started + idle_check_us : forever;
    if (!frame().graphics_mode()) {
      // The next change of phase of the cursor or of blinking text.
      const TextScreen& t = frame().text();
      const std::int64_t period = t.cursor_visible() ? cursor_blink_us : text_blinks_ ? blink_us : 0;
      if (period) next_frame_us_ = std::min(next_frame_us_, (started / period + 1) * period);
    }
    if (!screen && !panel && !redraw_) return;
    // A picture that changed may well go on changing; while the program
    // waits only the panel can (its animations), the screen's blinking has its timer.
    if (!waiting || panel) next_frame_us_ = started + frame_us;
    if (screen) {
      shown_graphics_ = frame().graphics_mode();
      if (shown_graphics_) {
        shown_generation_ = frame().graphics().generation();
        screen_canvas_ = draw_graphics_screen(frame().graphics());
        screen_part_ = {0, 0, screen_canvas_.width, screen_canvas_.height};
      } else {
        draw_text(frame().text(), started);
      }
    }
    if (!uses_board) {
      if (panel) DrivesPanel::draw_large(panel_canvas_, 0, drives);
    } else {
      if (board) panel_.draw(panel_canvas_, 0, now_ms);
      if (panel) DrivesPanel::draw(panel_canvas_, 0, drives);
    }
    shown_drives_ = std::move(drives);
    // Only what changed is sent: the text cells drawn anew, the panel's rows that differ.
    if (redraw_) {
      window_->repaint();
      screen_part_ = {0, 0, screen_canvas_.width, screen_canvas_.height};
    }
    window_->put(screen_canvas_, 0, 0, screen_width, screen_height, &screen_part_);
    screen_part_ = {};
    if (panel || redraw_) window_->put(panel_canvas_, screen_width, 0, BoardPanel::width, BoardPanel::height);
    window_->present();
    redraw_ = false;
    // What a picture costs, to keep pictures out of the last stretch of a
    // wait: the latest cost, or, after a dear one, a slowly falling guess.
    const std::int64_t cost = std::min(clock_.now_us() - started, max_render_cost_us);
    render_cost_us_ = std::max(cost, render_cost_us_ - render_cost_us_ / 8);
  }

  // The panel's analyser runs with the time: its view scrolls.
  bool scrolling_analyser() const {
    return frame().uses_board() && panel_.analyser_shown() && !panel_.analyser().paused();
  }

  std::unique_ptr<SdlWindow> window_;
  BoardPanel panel_;
  BoardStore* board_store_;
  std::unique_ptr<BoardWatch> board_watch_;  // the simulated board's changes made elsewhere
  std::uint64_t shown_board_generation_ = 0;
  std::vector<DriveView> shown_drives_;  // as the panel shows them
  std::unique_ptr<SpeakerAudio> audio_;
  Clock& clock_;
  Speaker& speaker_;
  AltCodeEntry alt_code_;
  std::int64_t next_poll_us_ = 0;
  std::int64_t next_frame_us_ = 0, last_render_us_ = 0;
  std::int64_t render_cost_us_ = 2000;
  bool input_arrived_ = false;
  // What the window shows now.
  Canvas screen_canvas_, panel_canvas_{BoardPanel::width, BoardPanel::height};
  std::string title_;                  // the window's own title
  std::int64_t title_restore_us_ = 0;  // when the title stops saying where a picture went
  bool shown_graphics_ = false;
  std::uint64_t shown_generation_ = 0;
  std::array<std::uint8_t, TextScreen::memory_size> shown_memory_{};
  std::uint64_t shown_text_generation_ = ~0ull;
  int shown_columns_ = 0;
  TextLook shown_look_{};
  bool text_blinks_ = false;  // some cell of the shown text blinks
  SDL_Rect screen_part_{};    // of screen_canvas_, drawn and not yet sent
  bool redraw_ = true;        // the window needs a new picture whatever it shows
  bool panel_has_button_ = false;
  int mouse_x_ = -1, mouse_y_ = -1;  // where the mouse last moved, for its wheel
  bool closed_ = false;
  bool console_closes_ = false;  // a console window whose program has ended
  bool console_closed_ = false;
};

}  // namespace

std::unique_ptr<Display> make_window_display(const std::string& title, Clock& clock, Speaker& speaker, EventLog& log,
                                             BoardStore* board_store, Board* board) {
  return std::make_unique<WindowDisplay>(title, clock, speaker, log, board_store, board);
}

std::optional<std::string> window_unavailable() {
  const std::string why = start_video();
  if (!why.empty()) return why;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  return std::nullopt;
}

}  // namespace kitpc
