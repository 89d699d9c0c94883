// A board's changes as a file descriptor, for a loop that waits on others
// too (a window's connection to its desktop): it becomes readable once the
// board changes, whichever process changed it. A thread of its own sleeps
// on the board until then, at no cost while nothing changes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "ports/board_store.h"

namespace kitpc {

class BoardWatch {
 public:
  explicit BoardWatch(BoardStore& store);
  ~BoardWatch();
  BoardWatch(const BoardWatch&) = delete;
  BoardWatch& operator=(const BoardWatch&) = delete;

  // Readable once the board's generation has moved on from the one armed.
  int fd() const { return fd_; }
  // Watches for a move from generation `seen`; a change told of before is
  // taken back. Costs a lock when already armed so.
  void arm(std::uint64_t seen);

 private:
  void run();
  void tell();  // with mutex_ held: readable now

  BoardStore& store_;
  int fd_ = -1;
  std::mutex mutex_;
  std::condition_variable armed_changed_;
  std::optional<std::uint64_t> armed_;  // the generation watched from
  bool told_ = false;                   // fd_ is readable
  bool stop_ = false;
  std::atomic<bool> ended_{false};  // run() has returned
  std::thread thread_;
};

}  // namespace kitpc
