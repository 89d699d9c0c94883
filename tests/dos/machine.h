// The machine of a DOS test process: headless, a private board, 64 KB of
// DOS memory and one floppy drive, with helpers to call the BIOS and DOS.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "api/the_machine.h"
#include "dos.h"

namespace dostest {

inline kitpc::Machine& machine() {
  static const bool configured = setenv(kitpc::options_variable,
                                        "display=8:headless"
                                        "memory=2:64"
                                        "floppies=1:1",
                                        1) == 0;
  EXPECT_TRUE(configured);
  return kitpc::the_machine();
}

inline REGS call(int intno, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  machine();
  REGS r{};
  r.x.ax = ax;
  r.x.bx = bx;
  r.x.cx = cx;
  r.x.dx = dx;
  int86(intno, &r, &r);
  return r;
}

// Puts a vector back as it was, whatever the test did.
struct VectorKept {
  explicit VectorKept(int n) : intno(n), handler(getvect(n)) {}
  ~VectorKept() { setvect(intno, handler); }
  int intno;
  interrupt_handler handler;
};

}  // namespace dostest
