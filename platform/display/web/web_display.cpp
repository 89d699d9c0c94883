#include "display/web/web_display.h"

#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "display/pixels/board_panel.h"
#include "display/pixels/drives_panel.h"
#include "display/pixels/picture.h"

namespace kitpc {

namespace {

constexpr int screen_width = 640, screen_height = 480;
constexpr int page_width = screen_width + BoardPanel::width;
constexpr std::int64_t frame_us = 16667;  // at most 60 pictures a second
constexpr std::int64_t blink_us = 500000, cursor_blink_us = 250000;
// A busy program gives the browser its turn this often (real time), so that
// the page draws, takes input and stays responsive.
constexpr double turn_ms = 16;
// Of the operations, every this many looks at the real clock for the turn.
constexpr unsigned turn_check_pumps = 256;

// What the page does. The page's script (kit.js) puts `kitPage` on the module.
// The JavaScript inside EM_JS is no C++ for the formatter to lay out.
// clang-format off
EM_JS(void, web_draw, (const std::uint8_t* rgba, int width, int height),
      { Module.kitPage.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(void, web_show_text, (const char* text), { Module.kitPage.showText(UTF8ToString(text)); });
EM_JS(void, web_tone, (int hz), { Module.kitPage.tone(hz); });
// The browser's turn, resumed as soon as its queue of events is done (not
// through a timer, which browsers slow down when nested).
EM_JS(void, web_give_turn, (), { Asyncify.handleSleep(function(wake) { Module.kitPage.giveTurn(wake); }); });
// clang-format on

// What came from the page since the last look, in order.
struct PageEvent {
  enum class Kind { key, mouse, button } kind;
  int a = 0, b = 0, c = 0, d = 0;
};
std::deque<PageEvent>& page_events() {
  static std::deque<PageEvent> events;
  return events;
}

class WebSpeaker final : public SpeakerOutput {
 public:
  void tone(unsigned hz) override { web_tone(static_cast<int>(hz)); }
  void silence() override { web_tone(0); }
};

class WebDisplay final : public Display {
 public:
  WebDisplay(Clock& clock, Speaker& speaker, BoardStore* board_store, Board* board, std::unique_ptr<Display> scripted)
      : clock_(clock),
        speaker_(speaker),
        panel_(board_store, board_store ? nullptr : board),
        scripted_(std::move(scripted)),
        last_turn_ms_(emscripten_get_now()) {
    speaker_.attach(&audio_);
  }

  ~WebDisplay() override { speaker_.attach(nullptr); }

  void pump() override {
    connect_scripted();
    if (scripted_) scripted_->pump();
    take_page_input();
    if (!scripted_ && clock_.now_us() >= next_frame_us_) render();
    if (++pumps_ % turn_check_pumps == 0) give_turn_if_due();
  }

  void wait(std::int64_t deadline_us, bool wake_on_input) override {
    connect_scripted();
    if (scripted_) {
      scripted_->wait(deadline_us, wake_on_input);
      take_page_input();
      give_turn_if_due();
      return;
    }
    input_arrived_ = false;
    for (;;) {
      take_page_input();
      std::int64_t now = clock_.now_us();
      if (now >= next_frame_us_) render();
      if (now >= deadline_us || (wake_on_input && input_arrived_)) break;
      const std::int64_t wake_us = std::min(deadline_us, next_frame_us_);
      const std::int64_t sleep_ms = (wake_us - now) / 1000;
      // The last fraction of a millisecond is waited out here: the browser
      // sleeps in whole milliseconds.
      if (sleep_ms > 0) {
        emscripten_sleep(static_cast<unsigned>(std::min<std::int64_t>(sleep_ms, 100)));
        last_turn_ms_ = emscripten_get_now();
      }
    }
  }

  void close() override {
    redraw_ = true;
    render();
    speaker_.attach(nullptr);
    web_tone(0);
  }

  void end_by_signal(const char* line) noexcept override {
    web_show_text(line);
    web_tone(0);
  }

 private:
  void connect_scripted() {
    if (scripted_ && !scripted_connected_) {
      scripted_->connect(input(), frame());
      scripted_connected_ = true;
    }
  }

  void give_turn_if_due() {
    const double now = emscripten_get_now();
    if (now - last_turn_ms_ < turn_ms) return;
    render();
    web_give_turn();
    last_turn_ms_ = emscripten_get_now();
  }

  void take_page_input() {
    std::deque<PageEvent>& events = page_events();
    while (!events.empty()) {
      const PageEvent e = events.front();
      events.pop_front();
      handle(e);
      input_arrived_ = true;
    }
  }

  void handle(const PageEvent& e) {
    switch (e.kind) {
      case PageEvent::Kind::key:
        if (const std::optional<Key> key = pc_key(static_cast<std::uint8_t>(e.a), static_cast<unsigned>(e.b)))
          input().key(*key);
        break;
      case PageEvent::Kind::mouse:
        if (e.a < screen_width) screen_mouse(e.a, e.b);
        break;
      case PageEvent::Kind::button: {
        const int x = e.a, y = e.b;
        const bool down = e.c != 0, right = e.d != 0;
        if (x >= screen_width || (!down && panel_has_button_)) {
          const int px = x - screen_width;
          const std::optional<std::string> change = !down ? std::nullopt
                                                    : frame().uses_board()
                                                        ? DrivesPanel::press(px, y, shown_drives_)
                                                        : DrivesPanel::press_large(px, y, shown_drives_);
          if (change) input().disk_swap(*change);
          else if (down && frame().uses_board()) panel_has_button_ = panel_.mouse_down(px, y, right);
          else {
            panel_.mouse_up();
            panel_has_button_ = false;
          }
          next_frame_us_ = 0;  // the panel shows it at once
        } else if (!right) {
          screen_mouse(x, y);
          input().mouse_button(down);
        }
        break;
      }
    }
  }

  // The PC mouse counts in pixels of the picture: 640x480 in graphics, 640x400 in text.
  void screen_mouse(int x, int y) {
    const int height = frame().graphics_mode() ? screen_height : text_picture_height;
    input().mouse_move(std::clamp(x, 0, screen_width - 1),
                       std::clamp(y, 0, screen_height - 1) * height / screen_height);
  }

  // Draws the page's picture when something in it changed.
  void render() {
    const std::int64_t now = clock_.now_us();
    next_frame_us_ = now + frame_us;
    const std::uint32_t now_ms = static_cast<std::uint32_t>(now / 1000);
    const bool graphics = frame().graphics_mode();
    const TextScreen& text = frame().text();
    const bool blink_on = !text.any_blinking() || now / blink_us % 2 == 0;
    const bool cursor_on = text.cursor_visible() && now / cursor_blink_us % 2 == 0;
    const std::uint64_t generation = graphics ? frame().graphics().generation() : text.generation();
    const Look look{graphics, generation, blink_on, cursor_on, text.cursor_x(), text.cursor_y()};
    const bool uses_board = frame().uses_board();
    const bool board = uses_board && panel_.needs_draw(now_ms);
    std::vector<DriveView> drives = frame().floppy_drives();
    if (!redraw_ && look == shown_ && !board && drives == shown_drives_) return;
    redraw_ = false;
    if (look.generation != shown_.generation || look.graphics != shown_.graphics || !text_shown_) {
      if (!graphics) {
        web_show_text(text.dump_text().c_str());
        text_shown_ = true;
      }
    }
    shown_ = look;
    shown_drives_ = std::move(drives);
    const Canvas screen =
        graphics ? draw_graphics_screen(frame().graphics()) : draw_text_screen(text, blink_on, cursor_on);
    picture_.fill_rect(0, 0, screen_width, screen_height, pc_colour(0));
    for (int y = 0; y < std::min(screen.height, screen_height); ++y)
      std::copy_n(screen.pixels.begin() + std::ptrdiff_t(y) * screen.width, std::min(screen.width, screen_width),
                  picture_.pixels.begin() + std::ptrdiff_t(y) * page_width);
    if (uses_board) {
      panel_.draw(picture_, screen_width, now_ms);
      DrivesPanel::draw(picture_, screen_width, shown_drives_);
    } else {
      DrivesPanel::draw_large(picture_, screen_width, shown_drives_);
    }
    // 0xAARRGGBB to the canvas's bytes R, G, B, A.
    rgba_.resize(picture_.pixels.size() * 4);
    for (std::size_t i = 0; i < picture_.pixels.size(); ++i) {
      const std::uint32_t p = picture_.pixels[i];
      rgba_[i * 4] = static_cast<std::uint8_t>(p >> 16);
      rgba_[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
      rgba_[i * 4 + 2] = static_cast<std::uint8_t>(p);
      rgba_[i * 4 + 3] = 0xFF;
    }
    web_draw(rgba_.data(), page_width, screen_height);
  }

  struct Look {
    bool graphics = false;
    std::uint64_t generation = ~0ull;
    bool blink_on = false, cursor_on = false;
    int cursor_x = -1, cursor_y = -1;
    bool operator==(const Look&) const = default;
  };

  Clock& clock_;
  Speaker& speaker_;
  WebSpeaker audio_;
  BoardPanel panel_;
  std::unique_ptr<Display> scripted_;
  bool scripted_connected_ = false;
  double last_turn_ms_;
  unsigned pumps_ = 0;
  std::int64_t next_frame_us_ = 0;
  bool input_arrived_ = false;
  bool panel_has_button_ = false;
  bool redraw_ = true;
  bool text_shown_ = false;
  Look shown_{};
  std::vector<DriveView> shown_drives_;
  Canvas picture_{page_width, screen_height};
  std::vector<std::uint8_t> rgba_;
};

}  // namespace

std::unique_ptr<Display> make_web_display(Clock& clock, Speaker& speaker, BoardStore* board_store, Board* board,
                                          std::unique_ptr<Display> scripted) {
  return std::make_unique<WebDisplay>(clock, speaker, board_store, board, std::move(scripted));
}

}  // namespace kitpc

// The page's input, called from its event handlers while the program sleeps;
// the display takes it in at its next look.
extern "C" {
EMSCRIPTEN_KEEPALIVE void kit_web_key(int scan, int modifiers) {
  kitpc::page_events().push_back({kitpc::PageEvent::Kind::key, scan, modifiers});
}
EMSCRIPTEN_KEEPALIVE void kit_web_mouse(int x, int y) {
  kitpc::page_events().push_back({kitpc::PageEvent::Kind::mouse, x, y});
}
EMSCRIPTEN_KEEPALIVE void kit_web_button(int x, int y, int down, int right) {
  kitpc::page_events().push_back({kitpc::PageEvent::Kind::button, x, y, down, right});
}
}
