// The lift model on the trainer board: a car between two floors moved by
// the motor on D0..D3, a door moved by the motor on D4..D7, and the limit
// switches the car closes at the ends of its travel. The lift's row among the
// board's modules, with its pictures, is ports/modules/lift.cpp; its
// controller is lift/liftctl.cpp.
#pragma once

#include <cstdint>

#include "ports/board_state.h"

namespace kitpc {

// The lift model. Its car motor on D0..D3 lowers the car in table order
// (03 06 0C 09) and raises it in reverse; rotor_half_steps is the car's
// depth below the top stop, from 0 (floor 2) to lift_car_travel (floor 1).
// Its door motor on D4..D7 opens the door in table order (30 60 C0 90);
// door_half_steps runs from 0 (closed) to lift_door_travel (open). At an end
// stop the car or door stays put and its motor slips: each step that pushes
// against the stop counts as a stall. The car closes the bottom limit switch
// (SW2) or the top one (SW3) within lift_limit_reach of a stop.
constexpr std::int32_t lift_car_travel = 1000;  // 500 full steps between the floors
constexpr std::int32_t lift_limit_reach = 4;    // 2 full steps
constexpr std::int32_t lift_door_travel = 200;  // 100 full steps from closed to open

// The limit switches the car closes where it stands (bit N = SWN).
std::uint8_t lift_limit_switches(const ModelState& model);
// The car and the door follow a new pattern on the data lines.
void lift_follow(ModelState& model, std::uint8_t data);

}  // namespace kitpc
