/*
 * Moves the car and the door from the two halves of one data byte, and works out the limit
 * switches from the car's depth alone.
 */
#include "ports/lift_model.h"

#include "ports/motor_coils.h"

namespace kitpc {

std::uint8_t lift_limit_switches(const ModelState& model) {
  const std::int32_t depth = model.rotor_half_steps;
  std::uint8_t closed = 0;
  // With a travel of 1000 and a reach of 4, the bottom switch is closed from 996 on and the top
  // one up to 4.
  if (depth >= lift_car_travel - lift_limit_reach) closed |= 0x04;  // bottom limit, SW2
  if (depth <= lift_limit_reach) closed |= 0x08;                    // top limit, SW3
  return closed;
}

void lift_follow(ModelState& m, std::uint8_t data) {
  follow_coils(data & 0x0F, m.rotor_half_steps, m.last_phase, m.stalls, &m.steps, &m.direction, lift_car_travel);
  follow_coils(data >> 4, m.door_half_steps, m.door_last_phase, m.door_stalls, nullptr, nullptr, lift_door_travel);
}

}  // namespace kitpc
