// Module ERRCT: the installer's DOS critical-error handler (interrupt 0x24).
// A disk that is not ready, write-protected or failing is asked about in the
// message box with "  A)bort or R)etry?" behind its message: R has DOS try
// again, A or ESC unwinds to the nearest recovery point, out of the failing
// DOS call. While a child program runs, A or ESC has DOS end the child
// instead.
#pragma once

#include <cstdint>
#include <string>

#include "dos.h"

// The message for a critical error, `@` replaced by the drive letter, and
// what its `$` stands for (the device's name), from `error_number` (DI),
// `device_word` (AX: bit 15 set for an error that is not a disk's, the
// drive number in the low byte) and the device header DOS gives (null when
// there is none: a block device's).
struct CriticalMessage {
  std::string text;
  std::string device;
};
CriticalMessage critical_error_message(unsigned error_number, unsigned device_word, const std::uint8_t* device_header);

// The handler itself, as interrupt 0x24 calls it: the answer goes back in AL
// (1 retry, 2 abort).
void critical_error_handler(REGS* regs);

// Installs the handler, remembering the vector it replaces; removing it puts
// that vector back.
void install_critical_error_handler();
void remove_critical_error_handler();
