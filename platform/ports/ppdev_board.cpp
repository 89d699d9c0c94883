// The board on a parallel port driven through Linux's ppdev: every access is
// one ioctl on the claimed port.
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>  // before linux/ppdev.h, which uses its macros
#include <linux/ppdev.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ports/port_syscalls.h"
#include "ports/real_board.h"

namespace kitpc {

namespace {

// The descriptor of the claimed port, for the ways out that run no
// destructor: exit() (the machine is never destroyed) and fatal signals.
std::atomic<int> claimed_fd{-1};

// Async-signal-safe: two system calls.
void give_back(int fd) noexcept {
  PortSyscalls& calls = port_syscalls();
  calls.ioctl(fd, PPRELEASE, nullptr);
  calls.close(fd);
}

void release_claimed_port() noexcept {
  const int fd = claimed_fd.exchange(-1);
  if (fd >= 0) give_back(fd);
}

// The group that may open the device, to tell the user which one to join.
std::string device_group(const std::string& device) {
  struct stat info {};
  if (::stat(device.c_str(), &info) == 0)
    if (const group* g = ::getgrgid(info.st_gid); g && info.st_gid != 0) return g->gr_name;
  return "lp";  // what Debian gives the parallel ports
}

std::string open_failure(const std::string& device, int error) {
  switch (error) {
    case ENOENT:
      return device + " does not exist: no parallel port here, or the ppdev module is not loaded (modprobe ppdev)";
    case EACCES:
    case EPERM: {
      const std::string group = device_group(device);
      return "no permission to use " + device + ": join the group " + group + " (adduser $USER " + group +
             ") and log in again";
    }
    case EBUSY: return device + " is busy: another program is using the parallel port";
    case ENXIO:
    case ENODEV: return device + ": no parallel port behind it";
    default: return "cannot open " + device + ": " + std::strerror(error);
  }
}

std::string claim_failure(const std::string& device, int error) {
  switch (error) {
    case ENOTTY:
    case EINVAL: return device + " is not a parallel port";
    case EBUSY:
    case ENXIO:
      // An exclusive claim is refused while anything else has the port registered.
      return device + " is busy: another program or driver (such as lp) holds the parallel port";
    default: return "cannot claim " + device + ": " + std::strerror(error);
  }
}

class PpdevBoard final : public Board {
 public:
  PpdevBoard(std::string device, int fd) : device_(std::move(device)), fd_(fd) {}
  ~PpdevBoard() override {
    if (!claimed_) {
      port_syscalls().close(fd_);
      return;
    }
    // Unless a signal handler has given it back already.
    int expected = fd_;
    if (claimed_fd.compare_exchange_strong(expected, -1)) give_back(fd_);
  }
  PpdevBoard(const PpdevBoard&) = delete;
  PpdevBoard& operator=(const PpdevBoard&) = delete;

  // Exclusive, so that a second run on the same port fails at once instead
  // of blocking until the first one ends, and no printer driver joins in.
  void claim() {
    PortSyscalls& calls = port_syscalls();
    if (calls.ioctl(fd_, PPEXCL, nullptr) < 0 || calls.ioctl(fd_, PPCLAIM, nullptr) < 0)
      throw BoardError(claim_failure(device_, errno));
    claimed_ = true;
    claimed_fd.store(fd_);
    // The data lines must drive the board's latch; a previous user may have
    // left them turned round for input.
    int forward = 0;
    if (calls.ioctl(fd_, PPDATADIR, &forward) < 0)
      throw BoardError("cannot drive the data lines of " + device_ + ": " + std::strerror(errno));
  }

  void write_data(std::uint8_t value) override { access(PPWDATA, value); }
  std::uint8_t read_data() override { return access(PPRDATA, 0xFF); }
  std::uint8_t read_status() override { return access(PPRSTATUS, 0xFF); }
  void write_control(std::uint8_t value) override { access(PPWCONTROL, value); }
  std::uint8_t read_control() override { return access(PPRCONTROL, 0xFF); }

 private:
  // One port access. The programs check no result, so a failure is told
  // once and a failed read gives what an open bus gives.
  std::uint8_t access(unsigned long request, std::uint8_t value) {
    if (port_syscalls().ioctl(fd_, request, &value) == 0) return value;
    if (!warned_) {
      warned_ = true;
      std::fprintf(stderr, "kit: %s: port access failed: %s\n", device_.c_str(), std::strerror(errno));
    }
    return 0xFF;
  }

  std::string device_;
  int fd_;
  bool claimed_ = false;
  bool warned_ = false;
};

}  // namespace

std::unique_ptr<Board> open_ppdev_board(const std::string& device) {
  const int fd = port_syscalls().open(device.c_str(), O_RDWR);
  if (fd < 0) throw BoardError(open_failure(device, errno));
  auto board = std::make_unique<PpdevBoard>(device, fd);
  board->claim();
  static const bool exit_hook = std::atexit(release_claimed_port) == 0;
  (void)exit_hook;
  return board;
}

void release_real_board_on_signal() noexcept { release_claimed_port(); }

}  // namespace kitpc
