#include "ports/port_syscalls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define KIT_HAVE_PORT_IO 1
#endif

namespace kitpc {

namespace {

class HostSyscalls final : public PortSyscalls {
 public:
  int open(const char* path, int flags) override { return ::open(path, flags | O_CLOEXEC); }
  int ioctl(int fd, unsigned long request, void* argument) override { return ::ioctl(fd, request, argument); }
  int close(int fd) override { return ::close(fd); }
#ifdef KIT_HAVE_PORT_IO
  int ioperm(unsigned long from, unsigned long count, int turn_on) override { return ::ioperm(from, count, turn_on); }
  std::uint8_t inb(std::uint16_t port) override { return ::inb(port); }
  void outb(std::uint8_t value, std::uint16_t port) override { ::outb(value, port); }
#else
  // Only x86 has an I/O port space.
  int ioperm(unsigned long, unsigned long, int) override {
    errno = ENOSYS;
    return -1;
  }
  std::uint8_t inb(std::uint16_t) override { return 0xFF; }
  void outb(std::uint8_t, std::uint16_t) override {}
#endif
};

// Never destroyed: the exit hook that gives a claimed port back runs after
// static destructors may have run.
HostSyscalls& host_syscalls = *new HostSyscalls;
// Read from the signal handler, hence atomic.
std::atomic<PortSyscalls*> current{nullptr};

}  // namespace

PortSyscalls& port_syscalls() {
  PortSyscalls* calls = current.load();
  return calls ? *calls : host_syscalls;
}

PortSyscalls* use_port_syscalls(PortSyscalls* calls) noexcept { return current.exchange(calls); }

}  // namespace kitpc
