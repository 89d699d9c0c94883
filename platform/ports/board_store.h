// Where a simulated board's state lives: in the run's own memory, or in a
// shared board file that several processes map at once.
//
// Every change and every look happens under a lock word in the mapped memory
// itself (an atomic holding the owner's process id), so a port access costs a
// few atomic operations and no system call; the file's flock serves only to
// create, re-lay-out and take over a file. A lock or a held switch whose
// owner process is gone is taken over or released by the next one to look.
// Each value read from the file is range-checked: a damaged record is laid
// out anew, with one line saying so. A file that shrinks under the mapping
// does not kill the run: the next access reports it as a BoardError.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "ports/board_state.h"

namespace kitpc {

class BoardStore {
 public:
  // A board of this run alone.
  BoardStore();
  // The board in the shared file at `path`, created when missing. Refuses
  // (UsageError) a file that is not a regular file of this user or that holds
  // something other than a board; a board file of another version or with a
  // damaged record is laid out anew.
  explicit BoardStore(const std::string& path);
  ~BoardStore();
  BoardStore(const BoardStore&) = delete;
  BoardStore& operator=(const BoardStore&) = delete;

  // $XDG_RUNTIME_DIR/kit-board, or `board` in this user's private directory
  // under /tmp without a runtime directory.
  static std::string default_path();
  // `parent`/kit-<uid>, created with mode 0700 when missing; throws
  // BoardError unless it is a directory of this user that nobody else may
  // write or enter.
  static std::string private_directory(const std::string& parent);
  // Whether `path` names the board file at `board_path` (the same file, or
  // the same name when neither exists yet).
  static bool same_file(const std::string& path, const std::string& board_path);

  // Marks the board as driven by this process's program. Throws BoardError
  // when another program that is still running drives it.
  void claim_for_program();

  // Runs `change` on the state under the lock and counts a new generation.
  template <class F>
  auto update(F&& change) {
    Lock lock(*this);
    const std::uint8_t held_before = state()->held;
    struct Finish {
      BoardStore& store;
      std::uint8_t held_before;
      ~Finish() { store.changed(held_before); }
    } finish{*this, held_before};
    return change(*state());
  }
  // Reads the state under the lock.
  template <class F>
  auto read(F&& look) {
    Lock lock(*this);
    return look(static_cast<const BoardState&>(*state()));
  }
  BoardState snapshot() {
    return read([](const BoardState& s) { return s; });
  }
  // Moves on with every change; a viewer redraws when it moves.
  std::uint64_t generation();
  // Blocks until the generation is no longer `seen`, for at most
  // `timeout_ns` (negative: no limit), or until wake_waiters(). Returns
  // whether it moved. A change costs its maker a system call only when
  // someone waits, once for all of them.
  bool wait_for_change(std::uint64_t seen, std::int64_t timeout_ns);
  // Ends every wait_for_change of this board now, in any process.
  void wake_waiters();
  const std::string& path() const { return path_; }

  // Lets go of the switches this process holds down (at its end).
  void release_own_holds();
  // Puts the board's SIGBUS guard back in front after another part of the
  // program set its own handler (which the guard passes other faults on to).
  static void guard_against_shrinking();

  struct Header;

 private:
  class Lock {
   public:
    explicit Lock(BoardStore& store);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    BoardStore& store_;
  };

  Header* header() { return static_cast<Header*>(memory_); }
  BoardState* state();
  void lock();
  void unlock();
  void changed(std::uint8_t held_before);
  void next_generation();
  void release_stale_holds();
  void lay_out_anew();
  void open_file();
  void check_lost();
  std::string damage();  // what is wrong with the file's header or record, empty when nothing
  void lay_out_damaged(const std::string& damage);

  std::string path_;
  int fd_ = -1;
  pid_t pid_ = 0;
  int slot_ = -1;  // in the list the SIGBUS guard watches
  std::atomic<unsigned> looks_{0};  // counts looks between checks for stale holds
  void* memory_ = nullptr;
  std::unique_ptr<unsigned char[]> private_memory_;
};

}  // namespace kitpc
