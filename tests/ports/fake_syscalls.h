// A stand-in for the real boards' system calls: answers like a parallel port
// and records every call, in a list or, for a child process that a signal
// ends, as lines written straight to a descriptor.
#pragma once

#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ports/port_syscalls.h"

namespace kittest {

class FakeSyscalls final : public kitpc::PortSyscalls {
 public:
  static constexpr int port_fd = 42;

  // Failures to give: errno for open, for an ioctl request, for ioperm.
  int open_error = 0;
  std::map<unsigned long, int> ioctl_errors;
  int ioperm_error = 0;
  // What the port's registers hold.
  std::uint8_t data = 0, status = 0x7F, control = 0xC4;
  // When set, calls go to this descriptor (one line each) instead of `calls`.
  int report_fd = -1;
  std::vector<std::string> calls;

  int open(const char* path, int) override {
    record(std::string("open ") + path);
    return fail(open_error) ? -1 : port_fd;
  }
  int ioctl(int, unsigned long request, void* argument) override {
    auto* byte = static_cast<std::uint8_t*>(argument);
    switch (request) {
      case PPEXCL: record("PPEXCL"); break;
      case PPCLAIM: record("PPCLAIM"); break;
      case PPRELEASE: record("PPRELEASE"); break;
      case PPDATADIR: record(format("PPDATADIR %d", *static_cast<int*>(argument))); break;
      case PPWDATA:
        record(format("PPWDATA %02x", *byte));
        data = *byte;
        break;
      case PPWCONTROL:
        record(format("PPWCONTROL %02x", *byte));
        control = *byte;
        break;
      case PPRDATA:
        record("PPRDATA");
        *byte = data;
        break;
      case PPRSTATUS:
        record("PPRSTATUS");
        *byte = status;
        break;
      case PPRCONTROL:
        record("PPRCONTROL");
        *byte = control;
        break;
      default: record(format("ioctl %lx", request)); break;
    }
    const auto error = ioctl_errors.find(request);
    return fail(error == ioctl_errors.end() ? 0 : error->second) ? -1 : 0;
  }
  int close(int fd) override {
    record("close " + std::to_string(fd));
    return 0;
  }
  int ioperm(unsigned long from, unsigned long count, int turn_on) override {
    record(format("ioperm %lx %lu %d", from, count, turn_on));
    return fail(turn_on ? ioperm_error : 0) ? -1 : 0;
  }
  std::uint8_t inb(std::uint16_t port) override {
    record(format("inb %x", port));
    return port == 0x379 ? status : port == 0x37A ? control : data;
  }
  void outb(std::uint8_t value, std::uint16_t port) override {
    record(format("outb %02x %x", value, port));
    if (port == 0x378) data = value;
  }

 private:
  template <typename... Args>
  static std::string format(const char* pattern, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
  }
  static bool fail(int error) {
    if (error == 0) return false;
    errno = error;
    return true;
  }
  void record(const std::string& call) {
    if (report_fd < 0) {
      calls.push_back(call);
      return;
    }
    const std::string line = call + "\n";
    (void)!::write(report_fd, line.data(), line.size());
  }
};

// Puts a fake in place for one scope.
class UsingFake {
 public:
  explicit UsingFake(kitpc::PortSyscalls* fake) : previous_(kitpc::use_port_syscalls(fake)) {}
  ~UsingFake() { kitpc::use_port_syscalls(previous_); }
  UsingFake(const UsingFake&) = delete;
  UsingFake& operator=(const UsingFake&) = delete;

 private:
  kitpc::PortSyscalls* previous_;
};

}  // namespace kittest
