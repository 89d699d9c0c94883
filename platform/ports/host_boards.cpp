// The boards of a Linux host: the simulated one, and real boards through
// ppdev or direct port access.
#include <array>

#include "ports/board_choice.h"
#include "ports/ports.h"
#include "ports/real_board.h"

namespace kitpc {

namespace {

OpenedBoard open_ppdev(const std::string& where, bool) {
  return {open_ppdev_board(where.empty() ? "/dev/parport0" : where), nullptr};
}

OpenedBoard open_ioport(const std::string& where, bool) {
  return {open_ioport_board(where.empty() ? parallel_base : parse_port_base(where)), nullptr};
}

constexpr std::array<BoardBackend, 3> backends = {{
    {BoardChoice::Kind::sim, "sim", "FILE", open_sim_board},
    {BoardChoice::Kind::ppdev, "ppdev", "DEVICE", open_ppdev},
    {BoardChoice::Kind::ioport, "ioport", "BASE", open_ioport},
}};

}  // namespace

std::span<const BoardBackend> board_backends() { return backends; }

}  // namespace kitpc
