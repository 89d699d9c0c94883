// The graphical panels as `kit` lists them: family, summary, board module, help.
#include "catalogue/catalogue.h"

#include <array>

namespace kitpc {

namespace {
// The time a step of the gate takes in project, opening or closing: its
// step time of 2000 ms twice. The summary and the help both say it from here.
#define PROJECT_STEP "4000 ms"

constexpr std::array programs = {
    ProgramInfo{
        .name = "project",
        .family = "graphical panels",
        .summary = "opens and closes the gate model from a mouse menu, " PROJECT_STEP " a step",
        .module = Module::gate,
        .graphics = true,
        .help = "Drives the gate model's stepping motor and shows the gate on the screen.\n"
                "  OPEN  or SW0  open the gate (100 steps of " PROJECT_STEP ", with a 200 Hz tone)\n"
                "  CLOSE or SW2  close it (100 steps of " PROJECT_STEP ", 2000 ms of them at 320 Hz)\n"
                "  EXIT  or Esc  end the program; a closed gate is opened first\n"
                "While the gate stands, stars come out in the night sky. Needs the window\n"
                "display.",
        .idle_low = 0x07,
        .idle_note = "with --idle 7E no switch starts anything and the stars stop."},
    ProgramInfo{
        .name = "trainpanel",
        .family = "graphical panels",
        .summary = "the gate panel with a 200 ms step, for the lesson",
        .module = Module::gate,
        .graphics = true,
        .help = "The gate panel of project with a short step time.\n"
                "  OPEN  or SW0  open the gate (100 steps of 200 ms, with a 200 Hz tone)\n"
                "  CLOSE or SW2  close it (100 steps of 400 ms, 200 ms of them at 320 Hz)\n"
                "  EXIT  or Esc  end the program; a closed gate is opened first\n"
                "While the gate stands, stars come out in the night sky. Needs the window\n"
                "display.",
        .idle_low = 0x07,
        .idle_note = "with --idle 7E no switch starts anything and the stars stop."},
    ProgramInfo{
        .name = "mousepos",
        .family = "graphical panels",
        .summary = "shows where the mouse is and where it was last pressed",
        .graphics = true,
        .help = "Shows the mouse position in pixels of the 640x480 screen on the second text\n"
                "row, and the position of the last left-button press on the third. Any key\n"
                "ends it. Needs the window display."},
};
}  // namespace

std::span<const ProgramInfo> panels_catalogue() { return programs; }

}  // namespace kitpc
