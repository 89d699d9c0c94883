// The board on a legacy parallel port reached by direct port I/O, which the
// kernel grants only to root (CAP_SYS_RAWIO).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ports/port_syscalls.h"
#include "ports/real_board.h"

namespace kitpc {

namespace {

constexpr int register_count = 3;  // data, status, control

std::string hex(int port) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", port);
  return text;
}

// Holds the right to `register_count` ports from `base_` on, which open_ioport_board has to obtain
// before it constructs one. The destructor hands that right back, so copying is deleted: the first
// copy destroyed would take the ports away from the other.
class IoportBoard final : public Board {
 public:
  explicit IoportBoard(int base) : base_(static_cast<std::uint16_t>(base)) {}
  ~IoportBoard() override { port_syscalls().ioperm(base_, register_count, 0); }
  IoportBoard(const IoportBoard&) = delete;
  IoportBoard& operator=(const IoportBoard&) = delete;

  void write_data(std::uint8_t value) override { port_syscalls().outb(value, base_); }
  std::uint8_t read_data() override { return port_syscalls().inb(base_); }
  // `base_ + 1` is computed as int, hence the cast back to a 16-bit port number. With a base of
  // 0x378, data is at 0x378, status at 0x379 and control at 0x37a.
  std::uint8_t read_status() override { return port_syscalls().inb(static_cast<std::uint16_t>(base_ + 1)); }
  void write_control(std::uint8_t value) override {
    port_syscalls().outb(value, static_cast<std::uint16_t>(base_ + 2));
  }
  std::uint8_t read_control() override { return port_syscalls().inb(static_cast<std::uint16_t>(base_ + 2)); }

 private:
  std::uint16_t base_;
};

}  // namespace

std::unique_ptr<Board> open_ioport_board(int base) {
  if (port_syscalls().ioperm(static_cast<unsigned long>(base), register_count, 1) < 0) {
    // Kept at once, because building the message strings below may itself change errno.
    const int error = errno;
    switch (error) {
      case EPERM:
        throw BoardError("direct port access at " + hex(base) +
                         " needs root; --board ppdev needs only the parallel port's group");
      case ENOSYS: throw BoardError("this machine has no direct port access; use --board ppdev");
      default: throw BoardError("cannot reach the ports at " + hex(base) + ": " + std::strerror(error));
    }
  }
  return std::make_unique<IoportBoard>(base);
}

}  // namespace kitpc
