#include "display/headless/headless_display.h"

#include "machine/machine.h"

namespace kitpc {

void HeadlessDisplay::pump(Machine& machine) {
  while (next_ < events_.size() && events_[next_].time_us <= machine.now_us()) apply(machine, events_[next_++]);
}

void HeadlessDisplay::wait(Machine& machine, std::int64_t deadline_us, bool wake_on_input) {
  auto& clock = static_cast<VirtualClock&>(machine.clock());
  while (next_ < events_.size() && events_[next_].time_us <= deadline_us) {
    const ScriptEvent& event = events_[next_++];
    clock.advance_to(event.time_us);
    apply(machine, event);
    if (wake_on_input) return;
  }
  if (deadline_us == forever) {
    // No more input will come: the run can only end at its time limit.
    clock.advance_to(machine.until_us());
    return;
  }
  clock.advance_to(deadline_us);
}

void HeadlessDisplay::apply(Machine& machine, const ScriptEvent& e) {
  using Kind = ScriptEvent::Kind;
  BoardStore* board = machine.board_store();
  switch (e.kind) {
    case Kind::key: machine.keyboard().press(e.key); break;
    case Kind::sw:
      if (board)
        board->update([&](BoardState& s) {
          const auto bit = static_cast<std::uint8_t>(1u << e.number);
          s.held = e.down ? (s.held | bit) : (s.held & ~bit);
        });
      break;
    case Kind::status:
      if (board) board->update([&](BoardState& s) { s.status_override = static_cast<std::int16_t>(e.number); });
      break;
    case Kind::mouse: machine.mouse().host_move(e.number, e.y); break;
    case Kind::click:
      machine.mouse().host_move(e.number, e.y);
      machine.mouse().host_button(true);
      machine.mouse().host_button(false);
      break;
    case Kind::button: machine.mouse().host_button(e.down); break;
    case Kind::swap: break;  // no disk drives on this machine yet
    case Kind::snap: machine.snapshot(e.text); break;
    case Kind::stop: machine.stop();
  }
}

}  // namespace kitpc
