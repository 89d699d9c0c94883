/*
 * Finds each coil pattern's place in the eight-step sequence and moves the caller's position the
 * shorter way round from the previous place. The caller holds all state between calls, so patterns
 * must arrive in the order they were written. While last_phase is negative, the next valid pattern
 * only aligns the rotor and counts nothing.
 */
#include "ports/motor_coils.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kitpc {

int phase_index(std::uint8_t nibble) {
  static constexpr std::array<std::uint8_t, 8> half_step = {0x01, 0x03, 0x02, 0x06, 0x04, 0x0C, 0x08, 0x09};
  for (int i = 0; i < 8; ++i)
    if (half_step[i] == (nibble & 0x0F)) return i;
  return -1;
}

namespace {
void count(std::int32_t& n) {
  if (n < INT32_MAX) ++n;
}
}  // namespace

void follow_coils(std::uint8_t nibble, std::int32_t& position, std::int8_t& last_phase, std::int32_t& stalls,
                  std::int32_t* steps, std::int8_t* direction, std::optional<std::int32_t> travel) {
  const auto within_stops = [&](std::int32_t p) {
    return travel ? std::clamp(p, 0, *travel) : std::clamp(p, -rotor_bound, rotor_bound);
  };
  const int phase = phase_index(nibble);
  if (phase < 0) {
    if (nibble == 0) last_phase = -1;  // coils off: the rotor stays where it is
    return;
  }
  if (last_phase >= 0 && phase != last_phase) {
    // Wraps at the ends of the sequence: from phase 7 to 0 gives 1, from 0 to 7 gives 7, then -1.
    int delta = (phase - last_phase + 8) % 8;
    if (delta > 4) delta -= 8;
    if (delta >= -2 && delta <= 2) {
      const std::int32_t reached = within_stops(position + delta);
      // A move cut short still counts as a stall: with travel 100, two half steps from 99 reach
      // 100.
      if (reached != position + delta) {
        count(stalls);
      } else if (steps) {
        count(*steps);
      }
      position = reached;
      if (direction) *direction = delta > 0 ? 1 : -1;
    } else {
      count(stalls);
    }
  } else if (last_phase < 0) {
    // The rotor is pulled to the nearest position of the coils now on.
    int delta = ((phase - position) % 8 + 8) % 8;
    if (delta > 4) delta -= 8;
    position = within_stops(position + delta);
  }
  last_phase = static_cast<std::int8_t>(phase);
}

}  // namespace kitpc
