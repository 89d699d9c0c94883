// The trainer exercises as `kit` lists them: family, summary, board module, help.
#include "catalogue/catalogue.h"

#include <array>

namespace kitpc {

namespace {
// The element count is deduced from the list, so adding a program needs no number changed, but
// each entry must spell out ProgramInfo because the deduction needs elements of one type.
// Designated initializers must follow the order in which ProgramInfo declares its members. An
// entry without .module, such as studenttab, comes out as null in web_catalogue. An .idle_low of
// 0x06 gives the low three status bits 110 that exact comparisons rely on: counter tests for 0x3E
// (0011 1110), while idle bits 111 make SW0 read 0x3F, which never matches. Step times and byte
// values in the help are typed by hand, so change them together with the program's code.
constexpr std::array programs = {
    ProgramInfo{
        .name = "stepswitch",
        .family = "switch-driven",
        .summary = "turns the stepping motor from the board's switches",
        .module = Module::stepper,
        .help = "Runs the stepping motor in half steps from the board's own switches.\n"
                "  SW0  turn left          SW1  turn right\n"
                "  SW2  faster (-10 ms)    SW3  slower (+10 ms left, +5 ms right)\n"
                "  SW4  motor off          any key  end the program (the last pattern stays on)\n"
                "The screen shows the pattern written, a moving marker and the step time; the\n"
                "speaker's pitch follows the speed and the step."},
    ProgramInfo{
        .name = "ledswitch",
        .family = "switch-driven",
        .summary = "runs a light along the eight LEDs from the board's switches",
        .module = Module::leds,
        .help = "Runs a light along the eight LEDs from the board's own switches.\n"
                "  SW0  run left           SW1  run right\n"
                "  SW2  faster (-10 ms)    SW3  slower (+10 ms left, +5 ms right)\n"
                "  SW4  LEDs off           any key  end the program (the last pattern stays on)\n"
                "The screen shows the pattern written in hex, a moving marker and the step time;\n"
                "the speaker's pitch follows the speed and the step."},
    ProgramInfo{
        .name = "stepmotor",
        .family = "switch-driven",
        .summary = "turns the stepping motor from whole status bytes of the switches",
        .module = Module::stepper,
        .help = "Runs the stepping motor in half steps, one every 2000 ms, from the board's\n"
                "switches. It compares the whole status byte, idle bits included (--idle):\n"
                "  0x7E  motor off, with a bell   0x5E  turn left    0x3E  turn right\n"
                "  0x77  end the program at once\n"
                "A left run goes on while it reads 0x7F, 0xFF or 0x5F, a right run while it\n"
                "reads 0x7F or 0x6F; runs never look at the keyboard. Any key ends the program\n"
                "once no run is going; the key stays waiting and the last pattern stays on.",
        .idle_low = 0x06,
        .idle_note = "SW4 then reads 0x76 and does not end the program, only a key does, and the\n"
                     "idle byte 0x7E runs the stop routine and its bell on every pass; with --idle\n"
                     "7F SW0 to SW3 start nothing and SW4 (0x77) ends the program."},
    ProgramInfo{
        .name = "stepkeys",
        .family = "key-driven",
        .summary = "turns the stepping motor from the keyboard, 100 ms a half step",
        .module = Module::stepper,
        .help = "Runs the stepping motor in half steps, one every 100 ms, until the next key.\n"
                "  L  turn left    R  turn right    any other key  stop    Esc  end\n"
                "L during a right run and R during a left run turn the motor the other way at\n"
                "once; the outputs are 0 at the end."},
    ProgramInfo{
        .name = "dcmotorkey",
        .family = "key-driven",
        .summary = "switches the DC motor right, left or off from the keyboard",
        .module = Module::dc,
        .help = "Switches the DC motor from the keyboard.\n"
                "  R  turn right (D0)    L  turn left (D1)    Enter or any other key  off\n"
                "  Esc  off, then one more key ends the program"},
    ProgramInfo{
        .name = "jogmotor",
        .family = "key-driven",
        .summary = "jogs the stepping motor one full step per key",
        .module = Module::stepper,
        .help = "Steps the stepping motor one full step (two phases on) per key.\n"
                "  -  one step right    +  one step left    Esc  end (outputs 0)\n"
                "The first key after the start screen only starts the exercise; any other key\n"
                "writes the current pattern again."},
    ProgramInfo{
        .name = "motorleft",
        .family = "free-running",
        .summary = "turns the stepping motor left, 500 ms a step",
        .module = Module::stepper,
        .help = "Turns the stepping motor left, one phase on at a time, a step every 500 ms,\n"
                "showing each pattern after its step. Any key switches the outputs off and\n"
                "ends the program."},
    ProgramInfo{
        .name = "motorleftb",
        .family = "free-running",
        .summary = "turns the stepping motor left, 3000 ms a step",
        .module = Module::stepper,
        .help = "Turns the stepping motor left, one phase on at a time, a step every 3000 ms,\n"
                "showing each pattern after its step. Any key switches the outputs off and\n"
                "ends the program."},
    ProgramInfo{
        .name = "motorright",
        .family = "free-running",
        .summary = "turns the stepping motor right, 3000 ms a step",
        .module = Module::stepper,
        .help = "Turns the stepping motor right, one phase on at a time, a step every 3000 ms,\n"
                "showing each pattern as it is written. Any key switches the outputs off and\n"
                "ends the program."},
    ProgramInfo{
        .name = "step2ph",
        .family = "free-running",
        .summary = "40 full steps one way and 40 back, 5000 ms a step",
        .module = Module::stepper,
        .help = "Turns the stepping motor 40 full steps (two phases on) one way and 40 back, a\n"
                "step every 5000 ms: 400 s in all, during which no key is looked at. Then any\n"
                "key ends the program; the last pattern (0x03) stays on."},
    ProgramInfo{
        .name = "step2phb",
        .family = "free-running",
        .summary = "full steps, 3000 ms each, until - turns them back and Esc ends",
        .module = Module::stepper,
        .help = "Turns the stepping motor in full steps (two phases on), a step every 3000 ms.\n"
                "  -    turn back the other way (Esc before it is ignored)\n"
                "  Esc  after -, switch the outputs off and end\n"
                "Other keys are read and ignored; a key is noticed after the current step."},
    ProgramInfo{
        .name = "swmonitor",
        .family = "monitors",
        .summary = "shows the switches' status byte, or NO press switch when idle",
        .module = Module::leds,
        .help = "Shows the status byte of the board's switches as a signed number, read as\n"
                "fast as the program runs; the idle byte 0x7E shows \"NO press switch\" (with\n"
                "--idle 7F the idle byte shows as 127). SW1 sets bit 7, so it shows negative.\n"
                "Any key ends the program.",
        .idle_low = 0x06,
        .idle_note = "with --idle 7F the idle byte shows as 127 instead of NO press switch."},
    ProgramInfo{
        .name = "swmonitorb",
        .family = "monitors",
        .summary = "shows the switches' status byte as a signed number",
        .module = Module::leds,
        .help = "Shows the status byte of the board's switches as a signed number, read as\n"
                "fast as the program runs. SW1 sets bit 7, so it shows negative.\n"
                "Any key ends the program."},
    ProgramInfo{
        .name = "counter",
        .family = "monitors",
        .summary = "counts the looks, every 2500 ms, that find SW0 pressed",
        .module = Module::leds,
        .help = "Looks at the switches every 2500 ms and counts the looks that read 0x3E (SW0\n"
                "pressed with the idle bits 110, --idle 7E): SW0 held down counts once per\n"
                "look. The count runs 000 to 255 and then starts again at 000.\n"
                "Any key ends the program, noticed up to 2500 ms late.",
        .idle_low = 0x06,
        .idle_note = "with --idle 7F SW0 reads 0x3F and nothing is ever counted."},
    ProgramInfo{
        .name = "clockout",
        .family = "monitors",
        .summary = "counts seconds 00 to 59 on the screen and in BCD on the outputs",
        .module = Module::clock,
        .help = "Counts 00 to 59, one count every 7000 ms, on the screen and in packed BCD on\n"
                "the outputs (tens on D7..D4, units on D3..D0), then starts again at 00.\n"
                "Any key ends the program between two counts; the key is left waiting and the\n"
                "last value stays on the board."},
    ProgramInfo{
        .name = "winswcheck",
        .family = "console window",
        .summary = "puts all outputs on in a console window and waits for a key",
        .module = Module::leds,
        .help = "Runs in a console window titled \"winswcheck\": it writes its title line, puts\n"
                "all eight outputs on (0xFF) and waits for a key. Then the program has ended:\n"
                "the title reads \"winswcheck [Inactive]\" and the window stays open until it\n"
                "is closed; the outputs stay on.\n"
                "Outside the window display the window is the PC screen, and the inactive\n"
                "title is written as a line below the program's text. In the terminal any key\n"
                "then closes it. A headless run has no one to close it: the run goes on to the\n"
                "script's stop or --until (exit 124), and --screen shows the inactive line.",
        .console_window = true},
    ProgramInfo{
        .name = "studenttab",
        .family = "table",
        .summary = "adds up four student counts for each of five faculties",
        .help = "Asks for the name of each of five faculties and four student counts for each,\n"
                "and prints each faculty's total. Type a line and Enter; Backspace takes back\n"
                "a character. A name keeps its first 19 characters and a count its first 3;\n"
                "a count without digits counts 0. A key at the end ends the program."},
};
}  // namespace

// The array has internal linkage, so other source files reach the table through this function. The
// span is built from the array without copying an entry and takes its length from the array's
// size, so a new entry shows up here by itself. The array has static storage and is initialised at
// compile time, so the span stays valid for the whole run and may be asked for even while other
// files' globals are being set up. Callers get const entries and own nothing. Making the array a
// local variable of this function without static would leave the span dangling.
std::span<const ProgramInfo> trainer_catalogue() { return programs; }

}  // namespace kitpc
