// Where a simulated board's state lives: in the run's own memory, or in a
// shared board file that several processes map at once. Every change happens
// under the file's lock, and a file a crashed run left behind is taken over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ports/board_state.h"

namespace kitpc {

class BoardStore {
 public:
  // A board of this run alone.
  BoardStore();
  // The board in the shared file at `path`, created when missing and
  // re-initialised when it is not a board file of this version.
  explicit BoardStore(const std::string& path);
  ~BoardStore();
  BoardStore(const BoardStore&) = delete;
  BoardStore& operator=(const BoardStore&) = delete;

  // $XDG_RUNTIME_DIR/kit-board, or a per-user file in /tmp without it.
  static std::string default_path();

  // Runs `change` on the state under the lock and counts a new generation.
  template <class F>
  auto update(F&& change) {
    Lock lock(*this);
    ++header()->generation;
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
  const std::string& path() const { return path_; }

 private:
  struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t size;
    std::uint64_t generation;
  };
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
  BoardState* state() { return reinterpret_cast<BoardState*>(static_cast<char*>(memory_) + sizeof(Header)); }

  std::string path_;
  int fd_ = -1;
  void* memory_ = nullptr;
  std::unique_ptr<unsigned char[]> private_memory_;
};

}  // namespace kitpc
