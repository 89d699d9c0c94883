// The lift model on the simulated board: the car and door motors, their end
// stops and the limit switches the car closes.
#include <gtest/gtest.h>

#include <cstdint>

#include "ports/board_state.h"
#include "ports/lift_model.h"

namespace {

using kitpc::BoardState;
using kitpc::lift_car_travel;
using kitpc::lift_door_travel;
using kitpc::Module;

constexpr std::uint8_t car_table[4] = {0x03, 0x06, 0x0C, 0x09};

BoardState lift_board() {
  BoardState s;
  s.module = Module::leds;
  s.model.rotor_half_steps = 12345;  // whatever the module before left
  kitpc::select_module(s, Module::lift);
  return s;
}

// Full steps of a motor on four lines, going on from the pattern now on them
// as the controller's loops do: table order, or reverse.
void motor_steps(BoardState& s, int steps, bool table_order, int shift) {
  int i = table_order ? -1 : 4;
  for (int k = 0; k < 4; ++k)
    if (car_table[k] == ((s.data >> shift) & 0x0F)) i = k;
  for (int n = 0; n < steps; ++n) {
    i = (i + (table_order ? 1 : 3)) % 4;
    kitpc::latch_data(s, static_cast<std::uint8_t>(car_table[i] << shift));
  }
}
// Table order lowers the car and opens the door.
void car_steps(BoardState& s, int steps, bool down) { motor_steps(s, steps, down, 0); }
void door_steps(BoardState& s, int steps, bool opening) { motor_steps(s, steps, opening, 4); }

TEST(LiftModel, StartsAtTheTopOnItsTopLimitSwitchWithTheDoorClosed) {
  BoardState s = lift_board();
  EXPECT_EQ(s.model.rotor_half_steps, 0);
  EXPECT_EQ(s.model.door_half_steps, 0);
  EXPECT_EQ(kitpc::status_byte(s), 0x6F);  // SW3 down, idle bits 111
  s.idle_low = 0x06;
  EXPECT_EQ(kitpc::status_byte(s), 0x6E);
}

TEST(LiftModel, KeepsTheCarWhenTheLiftStaysPluggedOn) {
  BoardState s = lift_board();
  car_steps(s, 40, true);
  const std::int32_t depth = s.model.rotor_half_steps;
  kitpc::select_module(s, Module::lift);
  EXPECT_EQ(s.model.rotor_half_steps, depth);
  kitpc::select_module(s, Module::stepper);
  kitpc::select_module(s, Module::lift);
  EXPECT_EQ(s.model.rotor_half_steps, 0);
}

// The status byte along a trip down and back up: the top switch opens after
// the first steps, the car travels between the switches (0x7F), closes the
// bottom switch near its stop, and comes back the same way.
TEST(LiftModel, TheCarClosesEachLimitSwitchAtItsEndOfTheTravel) {
  BoardState s = lift_board();
  car_steps(s, 1, true);
  EXPECT_EQ(kitpc::status_byte(s), 0x6F);
  car_steps(s, 10, true);
  EXPECT_EQ(kitpc::status_byte(s), 0x7F);
  int down_steps = 11;
  while (kitpc::status_byte(s) == 0x7F && down_steps < 2000) {
    car_steps(s, 1, true);
    ++down_steps;
  }
  EXPECT_EQ(kitpc::status_byte(s), 0x5F);
  // Well past 100 cycles of four steps, and within the 500 of the travel.
  EXPECT_GT(down_steps, 480);
  EXPECT_LE(down_steps, lift_car_travel / 2);
  EXPECT_EQ(s.model.stalls, 0);

  s.held = 0x01;  // a floor-1 call while the car stands on the bottom switch
  EXPECT_EQ(kitpc::status_byte(s), 0x1F);
  s.held = 0x02;  // a floor-2 call
  EXPECT_EQ(kitpc::status_byte(s), 0xDF);
  s.held = 0;

  car_steps(s, 20, false);
  EXPECT_EQ(kitpc::status_byte(s), 0x7F);
  car_steps(s, lift_car_travel / 2, false);
  EXPECT_EQ(kitpc::status_byte(s), 0x6F);
  EXPECT_EQ(s.model.rotor_half_steps, 0);
}

// 161 cycles of four steps overrun the travel: the car stops at the end stop
// and the motor slips for the rest of the trip.
TEST(LiftModel, ANoLimitTripStopsTheCarAtTheEndStopAndTheMotorSlips) {
  BoardState s = lift_board();
  car_steps(s, 644, true);
  EXPECT_EQ(s.model.rotor_half_steps, lift_car_travel);
  EXPECT_EQ(s.model.direction, 1);
  EXPECT_NEAR(s.model.stalls, 644 - lift_car_travel / 2, 1);
  EXPECT_EQ(kitpc::status_byte(s), 0x5F);

  const std::int32_t stalls_down = s.model.stalls;
  kitpc::latch_data(s, 0x30);  // a door step between: the car's coils are off
  car_steps(s, 644, false);
  EXPECT_EQ(s.model.rotor_half_steps, 0);
  EXPECT_EQ(s.model.direction, -1);
  EXPECT_NEAR(s.model.stalls - stalls_down, 644 - lift_car_travel / 2, 1);
}

TEST(LiftModel, AWrongPhaseOrderLeavesTheCarStalled) {
  BoardState s = lift_board();
  car_steps(s, 20, true);
  const std::int32_t depth = s.model.rotor_half_steps;
  const std::uint8_t now = s.data, opposite = now == 0x09 ? 0x06 : 0x09;
  for (int n = 0; n < 40; ++n) kitpc::latch_data(s, n % 2 ? now : opposite);  // opposite coils in turn
  EXPECT_EQ(s.model.rotor_half_steps, depth);
  EXPECT_EQ(s.model.stalls, 40);
}

// A door movement of the controller is 160 steps; the door is open after 100
// and its motor slips against the stop for the rest, then the same closing.
TEST(LiftModel, TheDoorOpensInTableOrderAndClosesInReverse) {
  BoardState s = lift_board();
  door_steps(s, 99, true);
  EXPECT_LT(s.model.door_half_steps, lift_door_travel);
  door_steps(s, 61, true);
  EXPECT_EQ(s.model.door_half_steps, lift_door_travel);
  EXPECT_GT(s.model.door_stalls, 55);
  EXPECT_EQ(s.model.rotor_half_steps, 0);  // the car stays where it is
  EXPECT_EQ(s.model.stalls, 0);
  door_steps(s, 160, false);
  EXPECT_EQ(s.model.door_half_steps, 0);
  EXPECT_EQ(kitpc::status_byte(s), 0x6F);
}

}  // namespace
