/*
 * Applies data writes to the simulated board's state and derives the status byte from it, leaving
 * what differs between modules to the functions in the module's row. A write reaches the model
 * through the latch; the status then combines switches worked by hand with those the model closes.
 * State from outside needs the range check first, since the row lookup does not check the module
 * number.
 */
#include "ports/board_state.h"

#include <cstdint>

#include "ports/board_module.h"
#include "ports/lift_model.h"
#include "ports/motor_coils.h"

namespace kitpc {

std::string_view module_name(Module module) {
  return static_cast<int>(module) < module_count ? board_module(module).name : "unknown";
}

std::optional<Module> module_from_name(std::string_view name) {
  for (int i = 0; i < module_count; ++i)
    if (board_module(static_cast<Module>(i)).name == name) return static_cast<Module>(i);
  return std::nullopt;
}

const char* out_of_range(const BoardState& s) {
  const ModelState& m = s.model;
  const auto phase_ok = [](std::int8_t p) { return p >= -1 && p <= 7; };
  // Comes first because the row lookup further down indexes a table with this value.
  if (static_cast<int>(s.module) >= module_count) return "module";
  if (s.idle_low != 0x06 && s.idle_low != 0x07) return "idle bits";
  if (s.held > 0x1F) return "held switches";
  if (s.toggled > 0x1F) return "latched switches";
  if (s.status_override < -1 || s.status_override > 0xFF) return "status byte";
  if (m.rotor_half_steps < -rotor_bound || m.rotor_half_steps > rotor_bound) return "rotor position";
  // A row may have no check of its own; what it finds is reported ahead of the fields below.
  if (const auto module_check = board_module(s.module).out_of_range)
    if (const char* field = module_check(m)) return field;
  if (m.steps < 0) return "step count";
  if (m.direction < -1 || m.direction > 1) return "direction";
  if (!phase_ok(m.last_phase)) return "coil phase";
  if (m.stalls < 0) return "stall count";
  if (m.door_half_steps < 0 || m.door_half_steps > lift_door_travel) return "door position";
  if (!phase_ok(m.door_last_phase)) return "door coil phase";
  if (m.door_stalls < 0) return "door stall count";
  if (m.gate_lowered < 0 || m.gate_lowered > gate_travel) return "gate position";
  return nullptr;
}

std::uint8_t pressed_switches(const BoardState& state) {
  // A switch both held and latched counts once: held 0x01 with latched 0x05 gives 0x05.
  std::uint8_t pressed = (state.held | state.toggled) & 0x1F;
  pressed |= board_module(state.module).own_switches(state.model);
  return pressed;
}

std::uint8_t status_byte(const BoardState& state) {
  // A fixed byte wins over every switch, the module's own included; -1 lets the switches through.
  if (state.status_override >= 0) return static_cast<std::uint8_t>(state.status_override);
  const std::uint8_t pressed = pressed_switches(state);
  std::uint8_t status = status_released | (state.idle_low & 0x07);
  if (pressed & 0x01) status &= ~0x40;  // SW0 on ACK
  if (pressed & 0x02) status |= 0x80;   // SW1 on BUSY, inverted by the port
  if (pressed & 0x04) status &= ~0x20;  // SW2 on PAPER END
  if (pressed & 0x08) status &= ~0x10;  // SW3 on SELECT
  if (pressed & 0x10) status &= ~0x08;  // SW4 on ERROR
  return status;
}

void latch_data(BoardState& state, std::uint8_t value) {
  state.data = value;
  // Writing the same value again still counts as a write and still reaches the model.
  ++state.data_writes;
  board_module(state.module).follow(state.model, value);
}

void select_module(BoardState& state, Module module) {
  // Choosing the module already in place keeps its model; a different one starts afresh, while the
  // data latch stays as it was.
  if (state.module == module) return;
  state.module = module;
  state.model = ModelState{};
}

}  // namespace kitpc
