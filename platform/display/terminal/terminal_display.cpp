#include "display/terminal/terminal_display.h"


#include <algorithm>
#include <array>

#include "display/terminal/terminal_session.h"
#include "base/errors.h"

namespace kitpc {

namespace {

constexpr std::int64_t frame_interval_us = 1000000 / 60;
// How often a busy program's operations look at the keyboard.
constexpr std::int64_t input_interval_us = 1000;
// ppoll() may wake up to 0.1% of its timeout late: it waits for input only
// until this much before a deadline (twice that share, and a little more),
// and the rest is slept to the deadline itself.
constexpr std::int64_t exact_stretch_us = 500;
std::int64_t input_wait_margin_us(std::int64_t remaining_us) { return remaining_us / 500 + exact_stretch_us; }
// A frame is drawn in a wait only when, as long as the last one took and
// this much more, it ends before the deadline: writing to the terminal wakes
// the terminal's own process, which may take the processor for a while. A
// frame that does not fit is drawn after the wait, with the next operation.
constexpr std::int64_t draw_headroom_us = 1500;
// What the first frame, the whole screen, is reckoned to take until one is measured.
constexpr std::int64_t first_draw_cost_us = 1000;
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
    if (now >= next_frame_us_ && changed()) draw();
  }

  void wait(std::int64_t deadline_us, bool wake_on_input) override {
    const std::uint64_t keys_before = keys_taken_;
    for (;;) {
      std::int64_t now = clock_.now_us();
      take_input(now);
      if (wake_on_input && keys_taken_ != keys_before) return;
      bool dirty = changed();
      if (dirty && now >= next_frame_us_ && fits_before(now, deadline_us)) {
        draw();
        dirty = false;
        now = clock_.now_us();  // drawing took time
      }
      if (now >= deadline_us) return;
      std::int64_t wake = deadline_us;
      if (dirty && next_frame_us_ > now && fits_before(next_frame_us_, deadline_us)) wake = next_frame_us_;
      wake = std::min(wake, session_.key_deadline_us());
      if (wake < deadline_us) {
        session_.wait_for_input(wake - now);
      } else if (const std::int64_t margin = input_wait_margin_us(deadline_us - now); deadline_us - now > margin) {
        session_.wait_for_input(deadline_us - now - margin);
      } else {
        clock_.sleep_until(deadline_us);
      }
    }
  }

  void close() override {
    if (!session_.active()) return;
    draw();
    session_.restore();
  }

  void emergency_restore() noexcept override { session_.emergency_restore(); }
  bool shows_graphics() const override { return false; }

 private:
  // A frame started at `start` would be drawn by `deadline`.
  bool fits_before(std::int64_t start, std::int64_t deadline) const {
    return start + draw_cost_us_ + draw_headroom_us <= deadline;
  }

  bool changed() const {
    const TextScreen& screen = frame().text();
    return screen.generation() != drawn_generation_ || screen.cursor_start() != drawn_cursor_start_ ||
           screen.cursor_end() != drawn_cursor_end_ || session_.picture_lost();
  }

  void draw() {
    const std::int64_t start = clock_.now_us();
    const TextScreen& screen = frame().text();
    session_.show(screen);
    drawn_generation_ = screen.generation();
    drawn_cursor_start_ = screen.cursor_start();
    drawn_cursor_end_ = screen.cursor_end();
    const std::int64_t end = clock_.now_us();
    // The estimate follows a slower frame at once and a faster one slowly.
    draw_cost_us_ = std::max(end - start, draw_cost_us_ - draw_cost_us_ / 8);
    next_frame_us_ = end + frame_interval_us;
  }

  void take_input(std::int64_t now) {
    next_input_us_ = now + input_interval_us;
    for (const Key& key : session_.read_keys(now)) {
      input().key(key);
      ++keys_taken_;
      if (key == Key{0x03, 0x2E}) count_break(now);
    }
  }

  void count_break(std::int64_t now) {
    std::rotate(break_times_.begin(), break_times_.begin() + 1, break_times_.end());
    break_times_.back() = now;
    if (break_times_.front() >= 0 && now - break_times_.front() <= break_window_us) input().interrupt();
  }

  TerminalSession session_;
  RealClock& clock_;
  std::uint64_t drawn_generation_ = ~std::uint64_t{0};
  std::uint8_t drawn_cursor_start_ = 0xFF, drawn_cursor_end_ = 0xFF;
  std::int64_t next_frame_us_ = 0, next_input_us_ = 0, draw_cost_us_ = first_draw_cost_us;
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
