// The real clock in the browser: the page's monotonic clock, and waits that
// sleep in the browser's event loop (the program runs under Asyncify), so
// that the page takes its input and draws while the program waits.
#include <emscripten.h>

#include "clock/clock.h"

namespace kitpc {

namespace {
std::int64_t monotonic_ns() { return static_cast<std::int64_t>(emscripten_get_now() * 1e6); }
}  // namespace

RealClock::RealClock() : start_ns_(monotonic_ns()) {}

std::int64_t RealClock::now_us() const { return (monotonic_ns() - start_ns_) / 1000; }

// The browser sleeps in whole milliseconds; the rest is waited out here.
void RealClock::sleep_until(std::int64_t us) const {
  for (std::int64_t left = us - now_us(); left > 0; left = us - now_us())
    if (left >= 1000) emscripten_sleep(static_cast<unsigned>(left / 1000));
}

}  // namespace kitpc
