#include "api/interrupts.h"

#include <array>

#include "api/program_dos.h"
#include "api/the_machine.h"
#include "bios/bios_services.h"
#include "pc.h"

namespace kitpc {

namespace {

int pc_int(int value) { return static_cast<std::int16_t>(value); }

// 0x10: the video BIOS. 00h sets a mode, 01h the cursor's shape, 02h its
// place; 03h tells both, 0Fh the mode, the columns and the page; 12h with
// BL 10h (EGA information) and 1Ah with AL 00h (display combination) answer
// only on the adapters that have them.
void video_bios(REGS* r) {
  Machine& m = the_machine();
  const VideoAdapter adapter = m.bios().adapter;
  switch (r->h.ah) {
    case 0x00: set_video_mode(m, r->h.al); break;
    case 0x01: m.screen().set_cursor_shape(r->h.ch, r->h.cl); break;
    case 0x02: m.screen().set_cursor(r->h.dl, r->h.dh); break;
    case 0x03: {
      const CursorState cursor = cursor_state(m);
      r->h.dh = cursor.row;
      r->h.dl = cursor.column;
      r->h.ch = cursor.start;
      r->h.cl = cursor.end;
      break;
    }
    case 0x0F: {
      const VideoState video = video_state(m);
      r->h.al = video.mode;
      r->h.ah = video.columns;
      r->h.bh = 0;
      break;
    }
    case 0x12:
      if (r->h.bl != 0x10) break;
      if (const std::optional<EgaInformation> info = ega_information(adapter)) {
        r->h.bh = info->monitor;
        r->h.bl = info->memory;
        r->h.ch = info->features;
        r->h.cl = info->switches;
      }
      break;
    case 0x1A:
      if (r->h.al != 0x00) break;
      if (const std::optional<std::uint8_t> code = display_combination_code(adapter)) {
        r->h.al = 0x1A;
        r->h.bl = *code;
        r->h.bh = 0;  // no second adapter
      }
      break;
    default: break;  // functions this BIOS does not have leave the registers alone
  }
}

// 0x11: the equipment list in AX.
void equipment(REGS* r) { r->x.ax = equipment_list(the_machine()); }

// 0x16: the keyboard BIOS. Functions 00h and 10h wait for a key and take it
// (AH scan code, AL character); 01h and 11h look without taking it (zero
// flag set: none waiting); 02h gives the shift flags (none held).
void keyboard_bios(REGS* r) {
  Machine& m = the_machine();
  switch (r->h.ah) {
    case 0x00:
    case 0x10: {
      const Key key = m.read_key();
      r->h.ah = key.scan;
      r->h.al = key.ch;
      break;
    }
    case 0x01:
    case 0x11:
      if (const WaitingKey waiting = look_for_key(m); waiting.waiting) {
        if (waiting.key) {
          r->h.ah = waiting.key->scan;
          r->h.al = waiting.key->ch;
        }
        r->x.flags &= static_cast<std::uint16_t>(~FLAG_ZERO);
      } else {
        r->x.flags |= FLAG_ZERO;
      }
      break;
    case 0x02: r->h.al = 0; break;
    default: break;
  }
}

// 0x1B (Ctrl-Break) returns at once; 0x21 is DOS, whose own handlers of
// 0x23 (Ctrl-C: the program ends) and 0x24 (critical error: the user is
// asked) stand until a program sets handlers of its own.
void ctrl_break(REGS*) {}

// 0x33: the mouse driver.
void mouse_driver(REGS* regs) {
  Machine& m = the_machine();
  REGS& r = *regs;
  Mouse& mouse = m.mouse();
  switch (r.x.ax) {
    case 0:
      mouse.reset();
      r.x.ax = 0xFFFF;  // a driver is installed
      r.x.bx = 2;       // buttons
      break;
    case 1: mouse.show(); break;
    case 2: mouse.hide(); break;
    case 3: {
      const MouseState state = mouse_state(m);
      r.x.bx = state.left_down ? 1 : 0;
      r.x.cx = static_cast<std::uint16_t>(state.x);
      r.x.dx = static_cast<std::uint16_t>(state.y);
      break;
    }
    case 5: {
      const MousePresses p = mouse_presses(m, r.x.bx);
      r.x.ax = p.left_down ? 1 : 0;
      r.x.bx = static_cast<std::uint16_t>(p.presses.count);
      r.x.cx = static_cast<std::uint16_t>(p.presses.x);
      r.x.dx = static_cast<std::uint16_t>(p.presses.y);
      break;
    }
    case 7: mouse.set_x_range(pc_int(r.x.cx), pc_int(r.x.dx)); break;
    case 8: mouse.set_y_range(pc_int(r.x.cx), pc_int(r.x.dx)); break;
    default: break;  // functions this driver does not have leave the registers alone
  }
}

std::array<interrupt_handler, 256> make_vectors() {
  std::array<interrupt_handler, 256> v{};
  v[0x10] = video_bios;
  v[0x11] = equipment;
  v[0x16] = keyboard_bios;
  v[0x1B] = ctrl_break;
  v[0x21] = dos_functions_handler;
  v[0x23] = ctrl_c_handler;
  v[0x24] = critical_error_handler;
  v[0x33] = mouse_driver;
  return v;
}

std::array<interrupt_handler, 256> vectors = make_vectors();

}  // namespace

interrupt_handler& interrupt_vector(int intno) { return vectors[static_cast<std::size_t>(intno & 0xFF)]; }

}  // namespace kitpc
