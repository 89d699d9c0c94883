// The window display: the PC screen (text or graphics) and the trainer board's
// panel beside it in one SDL window, the PC keyboard and mouse, the speaker.
//
// Closing the window ends the program as a script's `stop` does: exit code
// 124 and "stop" in the log, the board file left as it is. When the program
// ends by itself the window closes at once; from the chooser, the chooser
// comes back and says how it ended.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "clock/clock.h"
#include "display/display.h"
#include "log/event_log.h"
#include "ports/board_device.h"
#include "ports/board_store.h"
#include "speaker/speaker.h"

namespace kitpc {

// The window, titled `title`, plays the speaker and shows the board: the
// simulated board's state when there is one, else the real board's lines.
// Throws EnvironmentError when no window can be opened.
// Says in the log when there is no audio.
std::unique_ptr<Display> make_window_display(const std::string& title, Clock& clock, Speaker& speaker, EventLog& log,
                                             BoardStore* board_store, Board* board);
// Why no window can be opened here (no desktop named, or none answering),
// or nothing when one can. Says nothing on the terminal.
std::optional<std::string> window_unavailable();

}  // namespace kitpc
