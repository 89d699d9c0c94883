#include "display/headless/headless_display.h"

#include <cstdio>

namespace kitpc {

void HeadlessDisplay::pump() {
  while (next_ < events_.size() && events_[next_].time_us <= clock_.now_us()) apply(events_[next_++]);
}

void HeadlessDisplay::wait(std::int64_t deadline_us, bool wake_on_input) {
  while (next_ < events_.size() && events_[next_].time_us <= deadline_us) {
    const ScriptEvent& event = events_[next_++];
    clock_.advance_to(event.time_us);
    apply(event);
    if (wake_on_input) return;
  }
  // With no more input before it, the clock goes on to the deadline; the
  // machine never waits past the end of its run.
  if (deadline_us != forever) clock_.advance_to(deadline_us);
}

void play_script_event(const ScriptEvent& e, InputSink& in, void (*said)(const std::string& line)) {
  using Kind = ScriptEvent::Kind;
  switch (e.kind) {
    case Kind::key: in.key(e.key); break;
    case Kind::sw: in.board_switch(e.number, e.down); break;
    case Kind::status: in.board_status(e.number); break;
    case Kind::mouse: in.mouse_move(e.number, e.y); break;
    case Kind::click:
      in.mouse_move(e.number, e.y);
      in.mouse_button(true);
      in.mouse_button(false);
      break;
    case Kind::button: in.mouse_button(e.down); break;
    case Kind::swap: in.disk_swap(e.text); break;
    case Kind::snap:
      if (!e.text.empty()) in.snapshot(e.text);
      else said(in.take_picture());
      break;
    case Kind::stop: in.stop();
  }
}

// With no screen, the line goes to standard error.
void HeadlessDisplay::apply(const ScriptEvent& e) {
  play_script_event(e, input(), [](const std::string& line) { std::fprintf(stderr, "kit: %s\n", line.c_str()); });
}

}  // namespace kitpc
