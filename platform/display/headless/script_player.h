// A script played on the real clock over the terminal or the window, for a
// teacher's demonstration: its events come at their times (or `speed` times
// sooner) while the user watches, and the user's own keys, mouse and
// switches still count, as the display takes them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "clock/clock.h"
#include "display/display.h"
#include "display/headless/script.h"

namespace kitpc {

class ScriptPlayer final : public Display {
 public:
  ScriptPlayer(const Clock& clock, std::vector<ScriptEvent> events, double speed, std::unique_ptr<Display> shown);

  void pump() override;
  void wait(std::int64_t deadline_us, bool wake_on_input) override;
  void close() override { shown_->close(); }
  void emergency_restore() noexcept override { shown_->emergency_restore(); }
  bool shows_graphics() const override { return shown_->shows_graphics(); }
  ConsoleWindowHost* console_window_host() override { return shown_->console_window_host(); }

 private:
  // The display shown gets the machine's doors at the first call.
  Display& shown();
  // The machine's time of event `n`.
  std::int64_t due_us(std::size_t n) const;
  // Plays the events due by now; whether any was.
  bool play_due();

  const Clock& clock_;
  std::vector<ScriptEvent> events_;
  double speed_;
  std::unique_ptr<Display> shown_;
  bool connected_ = false;
  std::size_t next_ = 0;
};

}  // namespace kitpc
