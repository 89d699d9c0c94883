// No screen at all: the run goes on the virtual clock, its input comes from a
// script, and what it showed is written to files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "display/display.h"
#include "display/headless/script.h"

namespace kitpc {

// Hands one event of a script to the machine. A `snap` without a file takes
// a picture and gives the line that says where it went to `said`.
void play_script_event(const ScriptEvent& event, InputSink& input, void (*said)(const std::string& line));

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(VirtualClock& clock, std::vector<ScriptEvent> events) : clock_(clock), events_(std::move(events)) {}
  void pump() override;
  void wait(std::int64_t deadline_us, bool wake_on_input) override;

 private:
  void apply(const ScriptEvent& event);

  VirtualClock& clock_;
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace kitpc
