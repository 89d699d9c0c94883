#include "display/window/window_display.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "display/console_window.h"
#include "display/window/board_panel.h"
#include "display/window/sdl_keys.h"
#include "display/window/sdl_window.h"
#include "display/window/speaker_audio.h"

namespace kitpc {

namespace {

constexpr int screen_width = 640, screen_height = 480;
constexpr std::uint32_t frame_ms = 16;        // about 60 pictures a second
constexpr std::int64_t event_poll_us = 1000;  // input is taken in every millisecond of a busy program
constexpr std::uint32_t blink_ms = 500, cursor_blink_ms = 250;

// It is also the console window of a Windows console program.
class WindowDisplay final : public Display, public ConsoleWindowHost {
 public:
  WindowDisplay(const std::string& title, Clock& clock, Speaker& speaker, BoardStore* board_store, Board* board)
      : window_(std::make_unique<SdlWindow>(title, screen_width + BoardPanel::width, screen_height)),
        panel_(board_store, board_store ? nullptr : board),
        audio_(std::make_unique<SpeakerAudio>()),
        clock_(clock),
        speaker_(speaker) {
    speaker_.attach(audio_.get());
  }

  void pump() override {
    const std::int64_t now = clock_.now_us();
    if (now < next_poll_us_) return;
    next_poll_us_ = now + event_poll_us;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (SDL_GetTicks() >= next_frame_ms_) render();
  }

  void wait(std::int64_t deadline_us, bool wake_on_input) override {
    auto* clock = dynamic_cast<RealClock*>(&clock_);
    input_arrived_ = false;
    for (;;) {
      const std::int64_t now = clock_.now_us();
      if (now >= deadline_us || (wake_on_input && input_arrived_)) break;
      const std::uint32_t ticks = SDL_GetTicks();
      if (ticks >= next_frame_ms_) render();
      const std::int64_t until_frame_us = std::int64_t(next_frame_ms_ - std::min(next_frame_ms_, ticks)) * 1000;
      const std::int64_t left_us = deadline_us - now;
      if (left_us < 2000 && left_us <= until_frame_us) {
        // The last stretch to the deadline is slept exactly.
        if (clock) clock->sleep_until(deadline_us);
        break;
      }
      const int timeout_ms = int(std::max<std::int64_t>(1, std::min(left_us - 1000, until_frame_us) / 1000));
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, timeout_ms)) {
        handle(e);
        while (SDL_PollEvent(&e)) handle(e);
      }
    }
    next_poll_us_ = clock_.now_us() + event_poll_us;
  }

  ConsoleWindowHost* console_window_host() override { return this; }

  // The window closes at once.
  void close() override {
    speaker_.attach(nullptr);
    closed_ = true;
    audio_.reset();
    window_.reset();
  }

  void open_console_window(std::string_view title) override { window_->set_title(std::string(title)); }

  void mark_console_window_inactive(std::string_view title) override {
    window_->set_title(std::string(title));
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
        if ((e.key.keysym.mod & KMOD_ALT) && keypad_digit(sc)) {
          alt_code_.digit(*keypad_digit(sc));
        } else if (auto key = pc_key_from_sdl(sc, e.key.keysym.mod)) {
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
      case SDL_MOUSEMOTION:
        if (e.motion.x < screen_width) {
          host_move(e.motion.x, e.motion.y);
          input_arrived_ = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.x >= screen_width || (!down && panel_has_button_)) {
          if (down) {
            panel_has_button_ =
                panel_.mouse_down(e.button.x - screen_width, e.button.y, e.button.button == SDL_BUTTON_RIGHT);
          } else {
            panel_.mouse_up();
            panel_has_button_ = false;
          }
          input_arrived_ = true;
        } else if (e.button.button == SDL_BUTTON_LEFT) {
          host_move(e.button.x, e.button.y);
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
    const int height = frame().graphics_mode() ? screen_height : text_picture_height;
    input().mouse_move(std::clamp(x, 0, screen_width - 1), std::clamp(y * height / screen_height, 0, height - 1));
  }

  void render() {
    if (closed_) return;
    const std::uint32_t ticks = SDL_GetTicks();
    next_frame_ms_ = ticks + frame_ms;
    Canvas screen = frame().graphics_mode()
                        ? draw_graphics_screen(frame().graphics())
                        : draw_text_screen(frame().text(), ticks / blink_ms % 2 == 0, ticks / cursor_blink_ms % 2 == 0);
    Canvas panel(BoardPanel::width, BoardPanel::height);
    panel_.draw(panel, 0, ticks);
    // A program that only polls changes nothing: then nothing is sent to the
    // window, which keeps the host's CPU and GPU for others.
    if (!redraw_ && screen.pixels == shown_screen_.pixels && panel.pixels == shown_panel_.pixels) return;
    redraw_ = false;
    window_->clear();
    window_->copy(screen, 0, 0, screen_width, screen_height);
    window_->copy(panel, screen_width, 0, BoardPanel::width, BoardPanel::height);
    window_->present();
    shown_screen_ = std::move(screen);
    shown_panel_ = std::move(panel);
  }

  std::unique_ptr<SdlWindow> window_;
  BoardPanel panel_;
  std::unique_ptr<SpeakerAudio> audio_;
  AltCodeEntry alt_code_;
  std::int64_t next_poll_us_ = 0;
  std::uint32_t next_frame_ms_ = 0;
  bool input_arrived_ = false;
  Canvas shown_screen_, shown_panel_;  // what the window shows now
  bool redraw_ = true;                 // the window needs a new picture whatever it shows
  bool panel_has_button_ = false;
  bool closed_ = false;
  bool console_closes_ = false;  // a console window whose program has ended
  bool console_closed_ = false;
  Clock& clock_;
  Speaker& speaker_;
};

}  // namespace

std::unique_ptr<Display> make_window_display(const std::string& title, Clock& clock, Speaker& speaker,
                                             BoardStore* board_store, Board* board) {
  return std::make_unique<WindowDisplay>(title, clock, speaker, board_store, board);
}

}  // namespace kitpc
