// The operations of dos.h, each one step of the machine.
#include "dos.h"

#include "api/interrupts.h"
#include "api/the_machine.h"

int int86(int intno, union REGS* in, union REGS* out) {
  kitpc::the_machine().tick();
  REGS r = *in;
  r.x.cflag = 0;
  if (const interrupt_handler handler = kitpc::interrupt_vector(intno)) handler(&r);
  *out = r;
  return r.x.ax;
}

int intdos(union REGS* in, union REGS* out) { return int86(0x21, in, out); }

interrupt_handler getvect(int intno) { return kitpc::interrupt_vector(intno); }

void setvect(int intno, interrupt_handler handler) { kitpc::interrupt_vector(intno) = handler; }
