#include "display/window/window_display.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "conwin/console_window.h"
#include "display/window/board_panel.h"
#include "display/window/sdl_keys.h"
#include "display/window/sdl_window.h"
#include "display/window/speaker_audio.h"
#include "machine/machine.h"

namespace kitpc {

namespace {

constexpr int screen_width = 640, screen_height = 480;
constexpr std::uint32_t frame_ms = 16;        // about 60 pictures a second
constexpr std::int64_t event_poll_us = 1000;  // input is taken in every millisecond of a busy program
constexpr std::uint32_t blink_ms = 500, cursor_blink_ms = 250;

// It is also the console window of a Windows console program.
class WindowDisplay final : public Display, public ConsoleWindowHost {
 public:
  explicit WindowDisplay(Machine& machine)
      : window_(std::make_unique<SdlWindow>("kit " + program_name(), screen_width + BoardPanel::width, screen_height)),
        panel_(machine.board_store(), machine.board_store() ? nullptr : &machine.ports().board()),
        audio_(std::make_unique<SpeakerAudio>()) {
    machine.speaker().attach(audio_.get());
  }

  void pump(Machine& machine) override {
    const std::int64_t now = machine.now_us();
    if (now < next_poll_us_) return;
    next_poll_us_ = now + event_poll_us;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(machine, e);
    if (SDL_GetTicks() >= next_frame_ms_) render(machine);
  }

  void wait(Machine& machine, std::int64_t deadline_us, bool wake_on_input) override {
    auto* clock = dynamic_cast<RealClock*>(&machine.clock());
    input_arrived_ = false;
    for (;;) {
      const std::int64_t now = machine.now_us();
      if (now >= deadline_us || (wake_on_input && input_arrived_)) break;
      const std::uint32_t ticks = SDL_GetTicks();
      if (ticks >= next_frame_ms_) render(machine);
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
        handle(machine, e);
        while (SDL_PollEvent(&e)) handle(machine, e);
      }
    }
    next_poll_us_ = machine.now_us() + event_poll_us;
  }

  // The window closes at once.
  void close(Machine& machine) override {
    machine.speaker().attach(nullptr);
    closed_ = true;
    audio_.reset();
    window_.reset();
  }

  void open_console_window(Machine&, std::string_view title) override { window_->set_title(std::string(title)); }

  void mark_console_window_inactive(Machine& machine, std::string_view title) override {
    window_->set_title(std::string(title));
    render(machine);
  }

  // Closing the window now ends the run in order, with the program's own exit code.
  void wait_console_window_closed(Machine& machine) override {
    console_closes_ = true;
    while (!console_closed_) wait(machine, forever, true);
  }

 private:
  void handle(Machine& machine, const SDL_Event& e) {
    if (closed_) return;
    switch (e.type) {
      case SDL_QUIT:
      case SDL_WINDOWEVENT:
        if (e.type == SDL_WINDOWEVENT && e.window.event != SDL_WINDOWEVENT_CLOSE) {
          redraw_ = true;  // shown, exposed or resized
          break;
        }
        if (!console_closes_) machine.stop();
        console_closed_ = input_arrived_ = true;
        break;
      case SDL_KEYDOWN: {
        const SDL_Scancode sc = e.key.keysym.scancode;
        if ((e.key.keysym.mod & KMOD_ALT) && keypad_digit(sc)) {
          alt_code_.digit(*keypad_digit(sc));
        } else if (auto key = pc_key_from_sdl(sc, e.key.keysym.mod)) {
          machine.keyboard().press(*key);
          input_arrived_ = true;
        }
        break;
      }
      case SDL_KEYUP:
        if (e.key.keysym.scancode == SDL_SCANCODE_LALT || e.key.keysym.scancode == SDL_SCANCODE_RALT) {
          if (auto key = alt_code_.release()) {
            machine.keyboard().press(*key);
            input_arrived_ = true;
          }
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.x < screen_width) {
          host_move(machine, e.motion.x, e.motion.y);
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
          host_move(machine, e.button.x, e.button.y);
          machine.mouse().host_button(down);
          input_arrived_ = true;
        }
        break;
      }
      default: break;
    }
  }

  // The PC mouse counts in pixels of the picture: 640x480 in graphics, 640x400 in text.
  void host_move(Machine& machine, int x, int y) {
    const int height = machine.graphics_mode() ? screen_height : text_picture_height;
    machine.mouse().host_move(std::clamp(x, 0, screen_width - 1), std::clamp(y * height / screen_height, 0, height - 1));
  }

  void render(Machine& machine) {
    if (closed_) return;
    const std::uint32_t ticks = SDL_GetTicks();
    next_frame_ms_ = ticks + frame_ms;
    Canvas screen = machine.graphics_mode()
                        ? draw_graphics_screen(machine.graphics())
                        : draw_text_screen(machine.screen(), ticks / blink_ms % 2 == 0, ticks / cursor_blink_ms % 2 == 0);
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
};

}  // namespace

std::unique_ptr<Display> make_window_display(Machine& machine) { return std::make_unique<WindowDisplay>(machine); }

}  // namespace kitpc
