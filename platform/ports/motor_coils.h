// A stepping motor on four data lines, as the board's modules see it: the
// coils a pattern turns on, and the rotor that follows them.
#pragma once

#include <cstdint>
#include <optional>

namespace kitpc {

// A stepper with no end stops turns on without end; its position is kept
// within this many half steps either way (a multiple of the 8 half steps of
// the coil sequence, so the coils' order is kept at the bound).
constexpr std::int32_t rotor_bound = 1 << 30;

// Half-step index (0..7) of a coil pattern on four lines, -1 for none or an
// invalid one. Table order of the half-step sequence 01 03 02 06 04 0C 08 09.
int phase_index(std::uint8_t nibble);

// The motor follows the coils now on: a step of one or two half steps either
// way turns it; a jump further than that is a step it cannot follow (a
// stall). A motor that moves something between end stops (`travel`) keeps
// `position` within 0..travel: a step against a stop slips and stalls.
// `steps` and `direction`, when given, count the steps and say which way
// the last one went. Counts saturate rather than overflow.
void follow_coils(std::uint8_t nibble, std::int32_t& position, std::int8_t& last_phase, std::int32_t& stalls,
                  std::int32_t* steps, std::int8_t* direction, std::optional<std::int32_t> travel = std::nullopt);

}  // namespace kitpc
