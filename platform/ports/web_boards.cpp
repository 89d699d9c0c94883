// The boards of the browser: the simulated one alone, private to the page,
// which has no parallel port.
#include <array>

#include "ports/board_choice.h"
#include "ports/real_board.h"

namespace kitpc {

namespace {
constexpr std::array<BoardBackend, 1> backends = {{
    {BoardChoice::Kind::sim, "sim", "FILE", open_sim_board},
}};
}  // namespace

std::span<const BoardBackend> board_backends() { return backends; }

// No port is ever claimed here.
void release_real_board_on_signal() noexcept {}

}  // namespace kitpc
