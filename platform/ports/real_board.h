// A real trainer board on a real parallel port.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ports/board_device.h"

namespace kitpc {

// Through Linux's ppdev driver; throws BoardError with the reason. The port
// is claimed from here until the board is destroyed or the process ends,
// whichever way it ends. One claimed port per process.
std::unique_ptr<Board> open_ppdev_board(const std::string& device);
// Direct port access (root on a machine with a legacy port); throws BoardError.
std::unique_ptr<Board> open_ioport_board(int base);
int parse_port_base(std::string_view text);  // "0x378" or "888"; throws BoardError
// Called from a signal handler: gives a claimed port back to the system.
void release_real_board_on_signal() noexcept;

}  // namespace kitpc
