// The simulated board's modules as rows: each under the name --module gives
// it, and the model of each at rest.
#include "ports/board_module.h"

#include <gtest/gtest.h>

namespace {

using kitpc::BoardState;
using kitpc::Module;

struct Row {
  Module module;
  const char* name;
  std::uint8_t own_switches_at_rest;  // the lift's car rests at the top, on SW3
};
constexpr Row rows[] = {{Module::leds, "leds", 0},   {Module::stepper, "stepper", 0}, {Module::dc, "dc", 0},
                        {Module::clock, "clock", 0}, {Module::gate, "gate", 0},       {Module::lift, "lift", 0x08}};

TEST(BoardModules, EachRowIsItsModuleUnderItsOptionNameAndClosesOnlyItsOwnSwitches) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kitpc::board_module(row.module).module, row.module);
    EXPECT_EQ(kitpc::module_name(row.module), row.name);
    EXPECT_EQ(kitpc::module_from_name(row.name), row.module);
    BoardState s;
    kitpc::select_module(s, Module::stepper);
    kitpc::select_module(s, row.module);
    EXPECT_EQ(kitpc::pressed_switches(s), row.own_switches_at_rest);
  }
  EXPECT_FALSE(kitpc::module_from_name("lamp"));
}

// Each module's model follows the data lines its own way: the same two
// patterns move the stepper's rotor, lower the gate only from where it can
// go, and leave the LEDs' model as it was.
TEST(BoardModules, ThePatternsReachOnlyTheModelOfTheModulePluggedOn) {
  const auto after = [](Module module) {
    BoardState s;
    kitpc::select_module(s, Module::clock);
    kitpc::select_module(s, module);
    for (std::uint8_t pattern : {0x03, 0x06, 0x0C}) kitpc::latch_data(s, pattern);
    return s.model;
  };
  EXPECT_EQ(after(Module::leds).rotor_half_steps, 0);
  EXPECT_GT(after(Module::stepper).rotor_half_steps, 0);
  EXPECT_EQ(after(Module::gate).gate_lowered, 0);      // table order raises it, and it starts open
  EXPECT_GT(after(Module::lift).rotor_half_steps, 0);  // the car goes down from floor 2
}

}  // namespace
