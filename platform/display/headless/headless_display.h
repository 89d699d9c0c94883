// No screen at all: the run goes on the virtual clock, its input comes from a
// script, and what it showed is written to files.
#pragma once

#include <cstddef>
#include <vector>

#include "display/display.h"
#include "display/headless/script.h"

namespace kitpc {

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
  void pump(Machine& machine) override;
  void wait(Machine& machine, std::int64_t deadline_us, bool wake_on_input) override;

 private:
  void apply(Machine& machine, const ScriptEvent& event);

  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace kitpc
