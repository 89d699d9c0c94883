// The lift controller as `kit` lists them: family, summary, board module, help.
#include "catalogue/catalogue.h"

#include <array>

namespace kitpc {

namespace {
constexpr std::array programs = {
    ProgramInfo{
        .name = "liftctl",
        .family = "lift",
        .summary = "serves floor calls on the two-floor lift model from the mouse and the switches",
        .module = Module::lift,
        .graphics = true,
        .help = "Drives the lift model: the car motor on D0..D3, the door motor on D4..D7.\n"
                "Choose a mode with the mouse in the CONTROL menu first:\n"
                "  CHECK LIMIT  trips end on the limit switch (SW2 bottom, SW3 top)\n"
                "  NO LIMIT     trips run 644 motor steps\n"
                "  [ EXIT ]     end the program (the last pattern stays on)\n"
                "Then call the car with SW0 (floor 1) and SW1 (floor 2), or with the UP and\n"
                "DOWN call buttons on the screen. At its floor the car chimes, opens the door,\n"
                "waits 30 s and closes it. The status box shows the last port write and the\n"
                "decoded inputs (calls 1 and 2, limits 1 and 2). Needs the window display.\n"
                "As on the PC it was written for: while a mode is active the program polls its\n"
                "call buttons and its menu in turn, so about two clicks in three on the menu\n"
                "(EXIT too) are taken by the call-button poll: click again. A short SW1 press\n"
                "while the car stands on the bottom limit lights the floor-2 lamp but starts no\n"
                "trip: hold SW1 about a second."},
};
}  // namespace

std::span<const ProgramInfo> lift_catalogue() { return programs; }

}  // namespace kitpc
