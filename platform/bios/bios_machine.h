// The machine as its BIOS sees it: the devices the BIOS answers for, the
// state it keeps, and the few things it asks of the machine itself (a mode
// switch, a look at the keyboard that counts as a poll, the log). The
// machine is one; the BIOS services are written on this view of it.
#pragma once

#include "bios/bios_state.h"
#include "dos/dos_memory.h"
#include "keyboard/keyboard.h"
#include "mouse/mouse.h"
#include "screen/text_screen.h"

namespace kitpc {

class BiosMachine {
 public:
  virtual BiosState& bios() = 0;
  // The conventional memory DOS allocates from, which the BIOS maps too.
  virtual DosMemory& dos_memory() = 0;
  virtual TextScreen& screen() = 0;
  virtual Keyboard& keyboard() = 0;
  virtual Mouse& mouse() = 0;
  // The screen shows the graphics screen, not the text screen.
  virtual bool graphics_mode() const = 0;
  // Back to the text mode of the start, cleared and logged.
  virtual void leave_graphics() = 0;
  // Whether a key is waiting; a poll, as the program's own kbhit is.
  virtual bool key_waiting() = 0;
  // A key taken from the keyboard, waited for as long as it takes.
  virtual Key read_key() = 0;
  // The program set text mode `mode`: the log says so.
  virtual void text_mode_set(int mode) = 0;
  // The program looked at the mouse, which showed it `signature`.
  virtual void mouse_looked_at(int signature) = 0;

 protected:
  ~BiosMachine() = default;
};

}  // namespace kitpc
