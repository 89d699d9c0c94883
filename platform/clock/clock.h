// The time base of the virtual PC, in microseconds since the run started.
#pragma once

#include <cstdint>

namespace kitpc {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_us() const = 0;
  // A virtual clock only moves when the machine moves it; a real one by itself.
  virtual bool is_virtual() const = 0;
};

// The clock of a headless run: `delay` moves it on by exactly the time asked.
class VirtualClock final : public Clock {
 public:
  std::int64_t now_us() const override { return now_; }
  bool is_virtual() const override { return true; }
  void advance(std::int64_t us) { now_ += us; }
  void advance_to(std::int64_t us) {
    if (us > now_) now_ = us;
  }

 private:
  std::int64_t now_ = 0;
};

// The host's monotonic clock. Waits sleep to absolute deadlines, so that a
// long run of delays does not drift.
class RealClock final : public Clock {
 public:
  RealClock();
  std::int64_t now_us() const override;
  bool is_virtual() const override { return false; }
  void sleep_until(std::int64_t us) const;

 private:
  std::int64_t start_ns_;
};

}  // namespace kitpc
