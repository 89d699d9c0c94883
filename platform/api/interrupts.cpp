#include "api/interrupts.h"

#include <array>
#include <cstdlib>

#include "api/dos_files.h"
#include "api/the_machine.h"
#include "pc.h"

namespace kitpc {

namespace {

int pc_int(int value) { return static_cast<std::int16_t>(value); }

// 0x10: the video BIOS. Function 0Fh tells the video mode, the columns and
// the display page; 03h the cursor's place and shape.
void video_bios(REGS* r) {
  Machine& m = the_machine();
  switch (r->h.ah) {
    case 0x0F: {
      r->h.al = static_cast<std::uint8_t>(m.graphics_mode() ? 0x12 : m.screen().mode().number);
      r->h.ah = static_cast<std::uint8_t>(m.graphics_mode() ? 80 : m.screen().columns());
      r->h.bh = 0;
      break;
    }
    case 0x03: {
      const TextScreen& screen = m.screen();
      r->h.dh = static_cast<std::uint8_t>(screen.cursor_y());
      r->h.dl = static_cast<std::uint8_t>(screen.cursor_x());
      r->h.ch = screen.cursor_start();
      r->h.cl = screen.cursor_end();
      break;
    }
    default: break;  // functions this BIOS does not have leave the registers alone
  }
}

// 0x11: the equipment list in AX: floppy drives (bit 0 and bits 6-7), the
// video adapter at the start (bits 4-5: 10 colour 80 columns, 11
// monochrome) and one parallel port (bits 14-15).
void equipment_list(REGS* r) {
  const Config& config = the_machine().config();
  std::uint16_t word = 1u << 14;
  word |= config.video == "mda" ? 0x30 : 0x20;
  if (const int floppies = config.floppies.value_or(0); floppies > 0)
    word |= static_cast<std::uint16_t>(0x01 | (((floppies - 1) & 3) << 6));
  r->x.ax = word;
}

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
      if (m.key_waiting()) {
        if (const std::optional<Key> key = m.keyboard().peek_key()) {
          r->h.ah = key->scan;
          r->h.al = key->ch;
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

// 0x21: DOS. Function 02h writes the character in DL to standard output,
// 4Ch ends the program with the exit code in AL; the file functions are
// dos_file_function's. Any other function comes back with the carry flag
// set and AX 1, DOS's "invalid function".
void dos_services(REGS* r) {
  switch (r->h.ah) {
    case 0x02: pc_putchar(r->h.dl); break;
    case 0x4C: std::exit(r->h.al);
    default:
      if (dos_file_function(*r)) break;
      r->x.ax = 1;
      r->x.cflag = 1;
      break;
  }
}

// 0x1B (Ctrl-Break), 0x23 (Ctrl-C) and 0x24 (critical error): none of them
// is raised by this machine yet; their handlers return at once, and a
// program may set its own.
void ctrl_break(REGS*) {}
void ctrl_c(REGS*) {}
void critical_error(REGS* r) { r->h.al = 3; }  // fail the call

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
    case 3:
      m.observed(Machine::Probe::mouse, static_cast<int>(mouse.signature()));
      r.x.bx = mouse.left_down() ? 1 : 0;
      r.x.cx = static_cast<std::uint16_t>(mouse.x());
      r.x.dx = static_cast<std::uint16_t>(mouse.y());
      break;
    case 5: {
      m.observed(Machine::Probe::mouse, static_cast<int>(mouse.signature()));
      const bool left = r.x.bx == 0;
      const Mouse::Presses p = left ? mouse.take_presses() : Mouse::Presses{0, 0, 0};
      r.x.ax = mouse.left_down() ? 1 : 0;
      r.x.bx = static_cast<std::uint16_t>(p.count);
      r.x.cx = static_cast<std::uint16_t>(p.x);
      r.x.dx = static_cast<std::uint16_t>(p.y);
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
  v[0x11] = equipment_list;
  v[0x16] = keyboard_bios;
  v[0x1B] = ctrl_break;
  v[0x21] = dos_services;
  v[0x23] = ctrl_c;
  v[0x24] = critical_error;
  v[0x33] = mouse_driver;
  return v;
}

std::array<interrupt_handler, 256> vectors = make_vectors();

}  // namespace

interrupt_handler& interrupt_vector(int intno) { return vectors[static_cast<std::size_t>(intno & 0xFF)]; }

}  // namespace kitpc
