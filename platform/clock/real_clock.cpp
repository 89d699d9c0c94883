#include "clock/clock.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

namespace kitpc {

namespace {
std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
}  // namespace

RealClock::RealClock() : start_ns_(monotonic_ns()) {
  // Every wait of the process on the real clock (a sleep, a poll for input)
  // ends when asked, not up to 50 us later, or more for long waits, at the
  // kernel's choice.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

std::int64_t RealClock::now_us() const { return (monotonic_ns() - start_ns_) / 1000; }

void RealClock::sleep_until(std::int64_t us) const {
  const std::int64_t target = start_ns_ + us * 1000;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(target / 1000000000);
  ts.tv_nsec = static_cast<long>(target % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

}  // namespace kitpc
