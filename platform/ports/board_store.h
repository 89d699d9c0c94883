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
//
// Beside the record the store keeps the history of the board's lines: the
// last changes of the data latch and of the status byte, each with its time
// on the clock of the run that drives the board, in a ring that every view
// reads (the panel's and `kit board`'s logic analyser).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/zeroed_memory.h"
#include "clock/clock.h"
#include "ports/board_state.h"

namespace kitpc {

// The board's lines from `time_us` on: the data latch and the status byte
// as the port reads it. Times are microseconds of the driving run's clock.
struct LineEdge {
  std::int64_t time_us;
  std::uint8_t data;
  std::uint8_t status;
  std::uint8_t reserved[6];
};
// How many changes of the lines the ring keeps, the newest last.
constexpr std::size_t line_history_length = 4096;

// A view's copy of the history, brought up to date by BoardStore::follow_lines.
struct LineHistory {
  std::vector<LineEdge> edges;  // oldest first, at most line_history_length
  std::uint32_t run = 0;        // the history's beginning: a new run starts it anew
  std::uint64_t count = 0;      // changes since that beginning, the first one the lines then
};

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
    struct Finish {
      BoardStore& store;
      std::uint8_t held_before;
      Lines lines_before;
      ~Finish() { store.changed(held_before, lines_before); }
    } finish{*this, state()->held, lines()};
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
  // The run that drives the board times the lines' changes by `clock`, from
  // now on: their history starts anew, with the lines as they are now. Null
  // when the run ends (the history stays, with the clock's last setting).
  void time_lines_by(const Clock* clock);
  // Brings `history` up to date with the ring: the changes it lacks, or all
  // of them again when a new run began the history or it fell behind the ring.
  void follow_lines(LineHistory& history);
  // The driving run's clock now, as this process can tell: its own clock,
  // the host's monotonic clock against the run's start on the real clock, and
  // on a virtual clock (which only that run moves) the time of the last change.
  std::int64_t lines_now_us();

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

  struct Lines {
    std::uint8_t data, status;
    bool operator==(const Lines&) const = default;
  };
  Lines lines() { return {state()->data, status_byte(*state())}; }
  LineEdge* ring();
  // A change of the lines into the ring, at the driving run's time now.
  void record_lines(Lines lines);
  void restart_history(std::int64_t now_us);
  std::int64_t history_time_now();

  Header* header() { return static_cast<Header*>(memory_); }
  BoardState* state();
  void lock();
  void unlock();
  void changed(std::uint8_t held_before, Lines lines_before);
  void next_generation();
  std::int32_t& wake_word();
  void release_stale_holds();
  void lay_out_anew();
  void open_file();
  void check_lost();
  std::string damage();  // what is wrong with the file's header or record, empty when nothing
  void lay_out_damaged(const std::string& damage);

  std::string path_;
  int fd_ = -1;
  pid_t pid_ = 0;
  int slot_ = -1;                   // in the list the SIGBUS guard watches
  std::atomic<unsigned> looks_{0};  // counts looks between checks for stale holds
  void* memory_ = nullptr;
  ZeroedPtr<std::uint8_t[]> private_memory_;
  const Clock* line_clock_ = nullptr;  // this process drives the board on it
};

}  // namespace kitpc
