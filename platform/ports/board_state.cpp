#include "ports/board_state.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ports/lift_model.h"
#include "ports/motor_coils.h"

namespace kitpc {

namespace {
constexpr std::array<std::string_view, module_count> module_names = {"leds", "stepper", "dc", "clock", "gate", "lift"};
}  // namespace

std::string_view module_name(Module module) {
  const auto index = static_cast<std::size_t>(module);
  return index < module_names.size() ? module_names[index] : "unknown";
}

std::optional<Module> module_from_name(std::string_view name) {
  for (int i = 0; i < module_count; ++i)
    if (module_names[i] == name) return static_cast<Module>(i);
  return std::nullopt;
}

const char* out_of_range(const BoardState& s) {
  const ModelState& m = s.model;
  const auto phase_ok = [](std::int8_t p) { return p >= -1 && p <= 7; };
  if (static_cast<int>(s.module) >= module_count) return "module";
  if (s.idle_low != 0x06 && s.idle_low != 0x07) return "idle bits";
  if (s.held > 0x1F) return "held switches";
  if (s.toggled > 0x1F) return "latched switches";
  if (s.status_override < -1 || s.status_override > 0xFF) return "status byte";
  if (m.rotor_half_steps < -rotor_bound || m.rotor_half_steps > rotor_bound) return "rotor position";
  if (s.module == Module::lift && (m.rotor_half_steps < 0 || m.rotor_half_steps > lift_car_travel))
    return "car position";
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
  std::uint8_t pressed = (state.held | state.toggled) & 0x1F;
  if (state.module == Module::lift) pressed |= lift_limit_switches(state.model);
  return pressed;
}

std::uint8_t status_byte(const BoardState& state) {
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
  ++state.data_writes;
  ModelState& m = state.model;
  switch (state.module) {
    case Module::stepper:
      follow_coils(value & 0x0F, m.rotor_half_steps, m.last_phase, m.stalls, &m.steps, &m.direction);
      break;
    case Module::gate: {
      const std::int32_t before = m.rotor_half_steps;
      follow_coils(value & 0x0F, m.rotor_half_steps, m.last_phase, m.stalls, &m.steps, &m.direction);
      m.gate_lowered = std::clamp(m.gate_lowered - (m.rotor_half_steps - before), 0, gate_travel);
      break;
    }
    case Module::lift: lift_follow(m, value); break;
    case Module::leds:
    case Module::dc:
    case Module::clock:
      break;
  }
}

void select_module(BoardState& state, Module module) {
  if (state.module == module) return;
  state.module = module;
  state.model = ModelState{};
}

}  // namespace kitpc
