// Where the virtual PC's screen, keyboard and mouse really are: a window, a
// terminal, or nothing at all (a headless run driven by a script). Programs
// never see which; the machine asks its display to take in input, to show
// the screen, and to wait.
#pragma once

#include <cstdint>
#include <limits>

namespace kitpc {

class Machine;

class Display {
 public:
  static constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max();

  virtual ~Display() = default;
  // Takes in what the user (or the script) did up to now and shows what
  // changed. Called on every operation, so it must be cheap when idle.
  virtual void pump(Machine& machine) = 0;
  // Returns when the machine's clock reaches `deadline_us`, or earlier, once
  // input has come in, when `wake_on_input`.
  virtual void wait(Machine& machine, std::int64_t deadline_us, bool wake_on_input) = 0;
  // The orderly end of the run: the last picture, the terminal restored.
  virtual void close(Machine&) {}
  // The end by a signal: only async-signal-safe work.
  virtual void emergency_restore() noexcept {}
  // A graphics program runs only where graphics can be shown.
  virtual bool shows_graphics() const { return true; }
};

}  // namespace kitpc
