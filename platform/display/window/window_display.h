// The window display: the PC screen (text or graphics) and the trainer board's
// panel beside it in one SDL window, the PC keyboard and mouse, the speaker.
//
// Closing the window ends the program as a script's `stop` does: exit code
// 124 and "stop" in the log, the board file left as it is. When the program
// ends by itself the window closes at once; from the chooser, the chooser
// comes back and says how it ended.
#pragma once

#include <memory>
#include <string>

#include "clock/clock.h"
#include "display/display.h"
#include "ports/board_device.h"
#include "ports/board_store.h"
#include "speaker/speaker.h"

namespace kitpc {

// The window, titled `title`, plays the speaker and shows the board: the
// simulated board's state when there is one, else the real board's lines.
// Throws EnvironmentError when no window can be opened.
std::unique_ptr<Display> make_window_display(const std::string& title, Clock& clock, Speaker& speaker,
                                             BoardStore* board_store, Board* board);

}  // namespace kitpc
