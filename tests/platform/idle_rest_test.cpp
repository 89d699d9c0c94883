// How long a polling program rests on the real clock once its polls keep
// seeing the same: on a display that is told of other processes' changes to
// the board it rests until input comes, half a second at most, and only
// 50 ms at most once it has read DOS's clock, whose time changes with
// nobody telling; elsewhere 20 ms. The display stands in for the window and
// moves the clock on itself, so nothing sleeps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machine/machine.h"
#include "ports/board_choice.h"

namespace {

class ManualClock final : public kitpc::Clock {
 public:
  std::int64_t now_us() const override { return now_; }
  bool is_virtual() const override { return false; }
  std::int64_t now_ = 0;
};

// Notes each wait's length and whether input would end it, then lets the
// clock reach its deadline, as a rest that nothing cuts short does.
class RestDisplay final : public kitpc::Display {
 public:
  RestDisplay(ManualClock& clock, bool told, std::vector<std::int64_t>& rests)
      : clock_(clock), told_(told), rests_(rests) {}
  void pump() override {}
  void wait(std::int64_t deadline_us, bool wake_on_input) override {
    if (wake_on_input) rests_.push_back(deadline_us - clock_.now_);
    clock_.now_ = deadline_us;
  }
  bool rest_ends_on_board_change() const override { return told_; }

 private:
  ManualClock& clock_;
  bool told_;
  std::vector<std::int64_t>& rests_;
};

TEST(IdleRest, LastsAsLongAsWhatNobodyTellsOfAllows) {
  struct Case {
    const char* what;
    bool told, clock_read;
    std::int64_t rest_us;
  } cases[] = {
      {"told of board changes", true, false, 500000},
      {"told, after a read of DOS's clock", true, true, 50000},
      {"not told (a real board)", false, false, 20000},
      {"not told, after a read of DOS's clock", false, true, 20000},
  };
  for (const Case& c : cases) {
    kitpc::Config config;
    config.until_us = 3600LL * 1000 * 1000;
    kitpc::MachineParts parts;
    auto clock = std::make_unique<ManualClock>();
    ManualClock& manual = *clock;
    parts.clock = std::move(clock);
    kitpc::OpenedBoard board = kitpc::open_board(*kitpc::parse_board_choice("sim"), true);
    parts.board = std::move(board.board);
    parts.board_store = std::move(board.store);
    kitpc::Machine machine(config, std::move(parts));
    std::vector<std::int64_t> rests;
    machine.attach_display(std::make_unique<RestDisplay>(manual, c.told, rests));
    if (c.clock_read) machine.clock_looked_at();
    for (int poll = 0; poll < 100; ++poll) machine.observed(kitpc::Machine::Probe::port_low, 0x7F);
    ASSERT_FALSE(rests.empty()) << c.what << ": a hundred identical polls never rested";
    for (const std::int64_t rest : rests) EXPECT_EQ(rest, c.rest_us) << c.what;
  }
}

}  // namespace
