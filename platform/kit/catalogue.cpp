/*
 * Holds the kit's programs in one constant table and gives it out whole, as a span, or one entry
 * at a time by name. Nothing is copied or allocated: callers get views into the table, which lives
 * as long as the process and never changes.
 */
#include "kit/catalogue.h"

#include <array>

namespace kitpc {

namespace {
// The array's length is deduced, so a new entry needs no count to be changed. Entries of one
// family stand together; keep them so when adding. The bool after the module is `graphics`, and
// console_window keeps its default of false throughout. Each help text is a single literal with
// line breaks between its lines but none at the end.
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
    ProgramInfo{"project", "graphical panels", "opens and closes the gate model from a mouse menu, 2000 ms a step",
                Module::gate, true,
                "Drives the gate model's stepping motor and shows the gate on the screen.\n"
                "  OPEN  or SW0  open the gate (100 steps of 4000 ms, with a 200 Hz tone)\n"
                "  CLOSE or SW2  close it (100 steps of 4000 ms, 2000 ms of them at 320 Hz)\n"
                "  EXIT  or Esc  end the program; a closed gate is opened first\n"
                "While the gate stands, stars come out in the night sky. Needs the window\n"
                "display."},
    ProgramInfo{"trainpanel", "graphical panels", "the gate panel with a 200 ms step, for the lesson",
                Module::gate, true,
                "The gate panel of project with a short step time.\n"
                "  OPEN  or SW0  open the gate (100 steps of 200 ms, with a 200 Hz tone)\n"
                "  CLOSE or SW2  close it (100 steps of 400 ms, 200 ms of them at 320 Hz)\n"
                "  EXIT  or Esc  end the program; a closed gate is opened first\n"
                "While the gate stands, stars come out in the night sky. Needs the window\n"
                "display."},
    ProgramInfo{"mousepos", "graphical panels", "shows where the mouse is and where it was last pressed",
                std::nullopt, true,
                "Shows the mouse position in pixels of the 640x480 screen on the second text\n"
                "row, and the position of the last left-button press on the third. Any key\n"
                "ends it. Needs the window display."},
};
}  // namespace

// Gives the programs in table order. The table is built at compile time, so this also works from
// another file's static initialisers.
std::span<const ProgramInfo> catalogue() { return programs; }

// Compares the whole name, case included: "project" is found, "Project" is not. The pointer goes
// into the table, so it stays valid and must not be deleted.
const ProgramInfo* find_program(std::string_view name) {
  for (const ProgramInfo& p : programs)
    if (p.name == name) return &p;
  // An unknown name is an ordinary result, not an error; callers must test for null before using
  // it.
  return nullptr;
}

}  // namespace kitpc
