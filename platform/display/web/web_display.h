// The web page's display: the PC screen and the board panel beside it on the
// page's <canvas>, drawn with the pictures of display/pixels; the PC keyboard
// (the page hands over each key's PC scan code), the mouse over the screen,
// the panel's switches, module and drives worked with mouse or touch; the
// speaker through the browser's audio; and the text screen mirrored into the
// page's text for screen readers and tests.
//
// The programs' code blocks (delay, getch, polling loops), which a page must
// not: the program is built with Asyncify, and this display's waits sleep in
// the browser's event loop, which also takes the page's input meanwhile.
#pragma once

#include <memory>

#include "clock/clock.h"
#include "display/display.h"
#include "ports/board_device.h"
#include "ports/board_store.h"
#include "speaker/speaker.h"

namespace kitpc {

// On the real clock, `scripted` is null; with a script, it is the headless
// display that plays it on the virtual clock, and the page draws as it goes,
// giving the browser its turn about sixty times a second of real time.
std::unique_ptr<Display> make_web_display(Clock& clock, Speaker& speaker, BoardStore* board_store, Board* board,
                                          std::unique_ptr<Display> scripted);

}  // namespace kitpc
