#include "ports/board_watch.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/errors.h"
#include "ports/board_device.h"

namespace kitpc {

BoardWatch::BoardWatch(BoardStore& store) : store_(store) {
  fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) throw EnvironmentError(std::string("cannot watch the board: ") + std::strerror(errno));
  thread_ = std::thread([this] { run(); });
}

BoardWatch::~BoardWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  armed_changed_.notify_one();
  // The thread may sleep on the board itself, or be about to: woken until it is gone.
  while (!ended_.load()) {
    store_.wake_waiters();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  thread_.join();
  ::close(fd_);
}

void BoardWatch::arm(std::uint64_t seen) {
  std::lock_guard lock(mutex_);
  if (told_) {
    std::uint64_t count = 0;
    (void)!::read(fd_, &count, sizeof count);
    told_ = false;
  } else if (armed_ == seen) {
    return;
  }
  // A generation that has moved on already is told at once: the watching
  // thread may be asleep on the board for another one, and nothing would
  // wake it.
  if (store_.generation() != seen) {
    armed_.reset();
    tell();
    return;
  }
  armed_ = seen;
  armed_changed_.notify_one();
}

void BoardWatch::tell() {
  told_ = true;
  const std::uint64_t one = 1;
  (void)!::write(fd_, &one, sizeof one);
}

void BoardWatch::run() {
  struct Ended {
    std::atomic<bool>& ended;
    ~Ended() { ended.store(true); }
  } ended{ended_};
  std::unique_lock lock(mutex_);
  for (;;) {
    armed_changed_.wait(lock, [&] { return stop_ || armed_; });
    if (stop_) return;
    const std::uint64_t seen = *armed_;
    lock.unlock();
    bool moved = true;
    try {
      moved = store_.wait_for_change(seen, -1);
    } catch (const BoardError&) {
      // The file is gone: the loop that waits finds out at its next look.
    }
    lock.lock();
    if (stop_) return;
    if (!moved || armed_ != seen) continue;  // woken for nothing, or armed anew meanwhile
    armed_.reset();
    tell();
  }
}

}  // namespace kitpc
