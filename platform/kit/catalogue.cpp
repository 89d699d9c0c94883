#include "kit/catalogue.h"

#include <array>

namespace kitpc {

namespace {
constexpr std::array programs = {
    ProgramInfo{"stepswitch", "switch-driven", "turns the stepping motor from the board's switches", Module::stepper,
                false,
                "Runs the stepping motor in half steps from the board's own switches.\n"
                "  SW0  turn left          SW1  turn right\n"
                "  SW2  faster (-10 ms)    SW3  slower (+10 ms left, +5 ms right)\n"
                "  SW4  motor off          any key  end the program (the last pattern stays on)\n"
                "The screen shows the pattern written, a moving marker and the step time; the\n"
                "speaker's pitch follows the speed and the step."},
    ProgramInfo{"ledswitch", "switch-driven", "runs a light along the eight LEDs from the board's switches",
                Module::leds, false,
                "Runs a light along the eight LEDs from the board's own switches.\n"
                "  SW0  run left           SW1  run right\n"
                "  SW2  faster (-10 ms)    SW3  slower (+10 ms left, +5 ms right)\n"
                "  SW4  LEDs off           any key  end the program (the last pattern stays on)\n"
                "The screen shows the pattern written in hex, a moving marker and the step time;\n"
                "the speaker's pitch follows the speed and the step."},
};
}  // namespace

std::span<const ProgramInfo> catalogue() { return programs; }

const ProgramInfo* find_program(std::string_view name) {
  for (const ProgramInfo& p : programs)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace kitpc
