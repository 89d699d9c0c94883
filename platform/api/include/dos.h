// Software interrupts as the kit's DOS programs call them: the registers of
// a call, int86 and intdos, and the interrupt vectors (getvect, setvect).
// The virtual PC serves interrupt 0x33, the mouse driver, with functions 0,
// 1, 2, 3, 5, 7 and 8; the BIOS (0x10 video, 0x11 equipment, 0x16 keyboard)
// and DOS (0x21) with a few functions each. 0x1B (Ctrl-Break) and 0x23
// (Ctrl-C) return at once and 0x24 (critical error) fails the call, until a
// program sets handlers of its own.
#pragma once

#include <cstdint>

// Processor registers for a software interrupt: words (AX, BX, CX, DX, SI,
// DI, carry flag, flags) or the byte halves of the first four.
struct WORDREGS {
  std::uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
  std::uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
  struct WORDREGS x;
  struct BYTEREGS h;
};

// The zero flag in REGS.x.flags (interrupt 0x16 function 1: no key waiting).
#define FLAG_ZERO 0x0040

// Software interrupt `intno` with the registers `in`; the registers after
// it come back in `out` (which may be `in`), and AX is returned. The carry
// flag comes back in out->x.cflag.
int int86(int intno, union REGS* in, union REGS* out);
// Interrupt 0x21, DOS.
int intdos(union REGS* in, union REGS* out);

// An interrupt handler: it gets the registers of the call and changes them
// as its answer. A handler that sets a vector can call the one it replaced.
typedef void (*interrupt_handler)(union REGS* regs);

// The handler of vector `intno` (0 to 255), or null where none is set.
interrupt_handler getvect(int intno);
// Sets the handler of vector `intno`; null makes the vector return at once.
void setvect(int intno, interrupt_handler handler);
