// What the BIOS and the mouse driver do for a program, each a typed step on
// the machine: the interrupt handlers of the programs' operations decode the
// registers and call these.
#pragma once

#include <cstdint>
#include <optional>

#include "bios/bios_machine.h"

namespace kitpc {

// Interrupt 0x10, the video BIOS of the machine's adapter.
// 00h with AL: a text mode the adapter has is set and cleared as the BIOS
// does, or on the EGA and the VGA kept as it was when bit 7 of AL is set;
// any other mode, graphics modes included (this machine draws graphics
// through graphics.h only), is ignored and leaves the screen as it was, so
// that video_state still tells the mode in use.
void set_video_mode(BiosMachine& machine, std::uint8_t al);
// 03h: the cursor's place and shape.
struct CursorState {
  std::uint8_t row, column, start, end;
};
CursorState cursor_state(BiosMachine& machine);
// 0Fh: the mode (12h while the graphics screen is open) and its columns.
struct VideoState {
  std::uint8_t mode, columns;
};
VideoState video_state(BiosMachine& machine);

// Interrupt 0x11: the equipment list (bios/bios.h says its bits).
std::uint16_t equipment_list(BiosMachine& machine);

// Interrupt 0x16 functions 01h and 11h: whether a key waits, and which. A
// getch half-way through an extended key leaves its second code waiting,
// which has no key of its own to tell.
struct WaitingKey {
  bool waiting = false;
  std::optional<Key> key;
};
WaitingKey look_for_key(BiosMachine& machine);

// Interrupt 0x33, the mouse driver. Functions 03h and 05h are looks at the
// mouse, which count as the program's polls.
struct MouseState {
  bool left_down;
  int x, y;
};
MouseState mouse_state(BiosMachine& machine);
// 05h: the presses of `button` (0 the left; the right has none) since the
// last look, and whether the left button is down now.
struct MousePresses {
  bool left_down;
  Mouse::Presses presses;
};
MousePresses mouse_presses(BiosMachine& machine, int button);

}  // namespace kitpc
