// The system calls behind the real boards, behind one small interface so that
// tests can put a recording fake in their place and check what a board asks
// of the kernel without a parallel port.
#pragma once

#include <cstdint>

namespace kitpc {

// Each call behaves as the system call of the same name: -1 and errno on
// failure. Implementations must stay async-signal-safe for ioctl and close,
// which a signal handler uses to give a claimed port back.
class PortSyscalls {
 public:
  virtual ~PortSyscalls() = default;
  virtual int open(const char* path, int flags) = 0;
  virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual int close(int fd) = 0;
  virtual int ioperm(unsigned long from, unsigned long count, int turn_on) = 0;
  virtual std::uint8_t inb(std::uint16_t port) = 0;
  virtual void outb(std::uint8_t value, std::uint16_t port) = 0;
};

// The calls in use: the host's, unless a test has put others in place.
PortSyscalls& port_syscalls();
// Puts `calls` in place (null: the host's again); returns what was in place.
PortSyscalls* use_port_syscalls(PortSyscalls* calls) noexcept;

}  // namespace kitpc
