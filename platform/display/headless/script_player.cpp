/*
 * Plays script events on top of another display that also takes the user's input. pump and wait
 * first play what is due through play_script_event, then hand on to the display shown; `next_`
 * marks the first event not yet played.
 */
#include "display/headless/script_player.h"

#include <cmath>

#include "display/headless/headless_display.h"

namespace kitpc {

ScriptPlayer::ScriptPlayer(const Clock& clock, std::vector<ScriptEvent> events, double speed,
                           std::unique_ptr<Display> shown)
    : clock_(clock), events_(std::move(events)), speed_(speed), shown_(std::move(shown)) {}

Display& ScriptPlayer::shown() {
  if (!connected_) {
    shown_->connect(input(), frame());
    connected_ = true;
  }
  return *shown_;
}

// At speed 2 an event at 3000000 falls due at 1500000.
std::int64_t ScriptPlayer::due_us(std::size_t n) const {
  return static_cast<std::int64_t>(std::llround(static_cast<double>(events_[n].time_us) / speed_));
}

bool ScriptPlayer::play_due() {
  bool played = false;
  // A bare snap's line is not said: the screen is the program's.
  while (next_ < events_.size() && due_us(next_) <= clock_.now_us()) {
    played = true;
    play_script_event(events_[next_++], input(), [](const std::string&) {});
  }
  return played;
}

void ScriptPlayer::pump() {
  play_due();
  shown().pump();
}

void ScriptPlayer::wait(std::int64_t deadline_us, bool wake_on_input) {
  for (;;) {
    if (play_due() && wake_on_input) return;
    // The inner wait ends at the next event or the deadline, whichever is first. On a tie the
    // deadline wins, and the event is played just before returning.
    const bool event_first = next_ < events_.size() && due_us(next_) < deadline_us;
    const std::int64_t until = event_first ? due_us(next_) : deadline_us;
    shown().wait(until, wake_on_input);
    // The user's own input woke the wait up.
    if (wake_on_input && clock_.now_us() < until) return;
    if (!event_first) {
      play_due();
      return;
    }
  }
}

}  // namespace kitpc
