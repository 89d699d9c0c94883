// The simulated trainer board: its latch, its switches and the module plugged
// onto it. The same record lives in the shared board file, so that a program,
// the window's panel and `kit board` all see and work one board.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kitpc {

enum class Module : std::uint8_t { leds, stepper, dc, clock, gate, lift };
constexpr int module_count = 6;
std::string_view module_name(Module module);
std::optional<Module> module_from_name(std::string_view name);

constexpr int switch_count = 5;
constexpr std::uint8_t status_released = 0x78;  // SW0..SW4 released, low bits 000

// What the module on the board did with the patterns written to it.
struct ModelState {
  // Stepper (also the gate's motor and the lift's car motor on D0..D3):
  // rotor position in half steps, +1 per step in table order.
  std::int32_t rotor_half_steps = 0;
  std::int32_t steps = 0;       // steps taken, either way
  std::int8_t direction = 0;    // +1 table order, -1 reversed, 0 none yet
  std::int8_t last_phase = -1;  // half-step index 0..7 of the coils now on, -1 when off or unknown
  std::int32_t stalls = 0;      // writes that skipped more than a full step
  // Door motor of the lift on D4..D7, same encoding.
  std::int32_t door_half_steps = 0;
  std::int8_t door_last_phase = -1;
  std::int32_t door_stalls = 0;
  // The gate: how far its panel is lowered, in half steps of the motor.
  std::int32_t gate_lowered = 0;
};

struct BoardState {
  std::uint8_t data = 0;
  std::uint8_t control = 0;
  std::uint8_t idle_low = 0x07;  // status bits 0..2: 0x07 (idle 7F) or 0x06 (idle 7E)
  Module module = Module::leds;
  std::uint8_t held = 0;              // switches held down by a viewer or a script, bit N = SWN
  std::uint8_t toggled = 0;           // switches latched down from a viewer
  std::int16_t status_override = -1;  // a script's fixed status byte, -1 for the switches
  ModelState model;
  std::uint64_t data_writes = 0;
};

// The gate model. Its motor on D0..D3 raises the panel in table order
// (03 06 0C 09) and lowers it in reverse, one pixel row of the panel's
// picture per full step; gate_lowered runs from 0 (open, the panel up: where
// the model starts) to gate_travel (closed, 90 rows down). At either end the
// panel rests on its stop while the motor turns on. SW0 and SW2 are the
// board's open and close switches. The panel program turns the motor 100
// full steps each way, so the panel reaches its stop after 90 and the motor
// turns on against it for the last 10. Every view of the gate draws it from
// gate_lowered against this travel, never from the rotor.
constexpr std::int32_t gate_travel = 180;
// Rows the panel stands below its open position, 0 to 90.
constexpr int gate_offset_rows(const ModelState& model) { return model.gate_lowered / 2; }

// The first field of a record read from outside that no run could have
// produced (a module past the last, a phase past 7, a count below zero...),
// or nullptr when every field is in range.
const char* out_of_range(const BoardState& state);

// Which switches the board sees pressed: the viewers', the scripts' and the
// model's own (the lift's limit switches).
std::uint8_t pressed_switches(const BoardState& state);
// The status byte the port reads: switches pull their lines low, SW1 reads
// high through the port's inverted BUSY line.
std::uint8_t status_byte(const BoardState& state);
// A new pattern on the data lines: the module follows it.
void latch_data(BoardState& state, std::uint8_t value);
// Plugs `module` onto the board. A module other than the one there starts
// from its rest position (the lift's car at the top, its door closed).
void select_module(BoardState& state, Module module);

}  // namespace kitpc
