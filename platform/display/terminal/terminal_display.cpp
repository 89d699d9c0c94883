#include "display/terminal/terminal_display.h"

#include <algorithm>
#include <array>

#include "display/terminal/key_decoder.h"
#include "display/terminal/terminal_renderer.h"
#include "display/terminal/terminal_session.h"
#include "base/errors.h"

namespace kitpc {

namespace {

constexpr std::int64_t frame_interval_us = 1000000 / 60;
// How often a busy program's operations look at the keyboard.
constexpr std::int64_t input_interval_us = 1000;
// An Esc with nothing after it for this long was the Esc key.
constexpr std::int64_t lone_esc_us = 40000;
// The last stretch of a wait is slept to the exact deadline.
constexpr std::int64_t last_stretch_us = 1000;
// Ctrl-C this many times within the window ends the run, for a program that
// reads no keys at all and could otherwise only be killed from elsewhere.
constexpr int break_presses = 3;
constexpr std::int64_t break_window_us = 1000000;

class TerminalDisplay final : public Display {
 public:
  explicit TerminalDisplay(RealClock& clock) : session_(TerminalSession::Screen::main), clock_(clock) {}

  void pump() override {
    const std::int64_t now = clock_.now_us();
    if (now >= next_input_us_) take_input(now);
    if (now >= next_frame_us_ && changed()) draw(now);
  }

  void wait(std::int64_t deadline_us, bool wake_on_input) override {
    const std::uint64_t keys_before = keys_taken_;
    for (;;) {
      const std::int64_t now = clock_.now_us();
      take_input(now);
      if (wake_on_input && keys_taken_ != keys_before) return;
      const bool dirty = changed();
      if (dirty && now >= next_frame_us_) draw(now);
      if (now >= deadline_us) return;
      std::int64_t wake = deadline_us;
      if (dirty && next_frame_us_ > now) wake = std::min(wake, next_frame_us_);
      if (decoder_.pending()) wake = std::min(wake, last_byte_us_ + lone_esc_us);
      if (wake == deadline_us) {
        if (wake - now > last_stretch_us)
          session_.wait_for_input(wake - now - last_stretch_us);
        else
          clock_.sleep_until(deadline_us);
      } else {
        session_.wait_for_input(wake - now);
      }
    }
  }

  void close() override {
    if (!session_.active()) return;
    draw(clock_.now_us());
    session_.restore();
  }

  void emergency_restore() noexcept override { session_.emergency_restore(); }
  bool shows_graphics() const override { return false; }

 private:
  bool changed() const {
    const TextScreen& screen = frame().text();
    return screen.generation() != drawn_generation_ || screen.cursor_start() != drawn_cursor_start_ ||
           screen.cursor_end() != drawn_cursor_end_;
  }

  void draw(std::int64_t now) {
    const TextScreen& screen = frame().text();
    if (session_.resized()) renderer_.invalidate();
    session_.write(renderer_.frame(screen));
    drawn_generation_ = screen.generation();
    drawn_cursor_start_ = screen.cursor_start();
    drawn_cursor_end_ = screen.cursor_end();
    next_frame_us_ = now + frame_interval_us;
  }

  void take_input(std::int64_t now) {
    next_input_us_ = now + input_interval_us;
    const std::string bytes = session_.read_available();
    std::vector<Key> keys;
    if (!bytes.empty()) {
      keys = decoder_.feed(bytes);
      last_byte_us_ = now;
    } else if (decoder_.pending() && now - last_byte_us_ >= lone_esc_us) {
      keys = decoder_.timeout();
    }
    for (const Key& key : keys) {
      input().key(key);
      ++keys_taken_;
      if (key == Key{0x03, 0x2E}) count_break(now);
    }
  }

  void count_break(std::int64_t now) {
    std::rotate(break_times_.begin(), break_times_.begin() + 1, break_times_.end());
    break_times_.back() = now;
    if (break_times_.front() >= 0 && now - break_times_.front() <= break_window_us) input().stop();
  }

  TerminalSession session_;
  RealClock& clock_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::uint64_t drawn_generation_ = ~std::uint64_t{0};
  std::uint8_t drawn_cursor_start_ = 0xFF, drawn_cursor_end_ = 0xFF;
  std::int64_t next_frame_us_ = 0, next_input_us_ = 0, last_byte_us_ = 0;
  std::uint64_t keys_taken_ = 0;
  std::array<std::int64_t, break_presses> break_times_ = {-1, -1, -1};
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(Clock& clock) {
  auto* real = dynamic_cast<RealClock*>(&clock);
  if (!real) throw UsageError("the terminal display runs on the real clock");
  return std::make_unique<TerminalDisplay>(*real);
}

}  // namespace kitpc
