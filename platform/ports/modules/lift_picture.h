// The lift model as the board panel shows it.
#pragma once

#include "screen/canvas.h"
#include "ports/board_state.h"

namespace kitpc {

// The shaft with the car at its depth, the limit switches it closes, the
// door's opening, and the coils on each motor, in a 288x190 area at (x, y).
// `stalled`: the car motor slipped a moment ago (wrong phase order or a push
// against an end stop); the car is drawn red then.
void draw_lift_model(Canvas& c, int x, int y, const BoardState& s, bool stalled);

}  // namespace kitpc
