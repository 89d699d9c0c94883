// The trainer board in software, on a private or shared board state.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ports/board_device.h"
#include "ports/board_store.h"

namespace kitpc {

class SimBoard final : public Board {
 public:
  explicit SimBoard(std::shared_ptr<BoardStore> store) : store_(std::move(store)) {}
  void write_data(std::uint8_t value) override {
    guarded([&] { store_->update([&](BoardState& s) { latch_data(s, value); }); });
  }
  std::uint8_t read_data() override {
    return guarded([&] { return store_->read([](const BoardState& s) { return s.data; }); });
  }
  std::uint8_t read_status() override {
    return guarded([&] { return store_->read([](const BoardState& s) { return status_byte(s); }); });
  }
  void write_control(std::uint8_t value) override {
    guarded([&] { store_->update([&](BoardState& s) { s.control = value; }); });
  }
  std::uint8_t read_control() override {
    return guarded([&] { return store_->read([](const BoardState& s) { return s.control; }); });
  }
  BoardStore& store() { return *store_; }

 private:
  // A board file lost under a port access ends the program with one line:
  // there is no board left to drive. The program's exit path restores the
  // display and writes the log.
  template <class F>
  static auto guarded(F&& access) -> decltype(access()) {
    try {
      return access();
    } catch (const BoardError& e) {
      std::fprintf(stderr, "kit: %s\n", e.what());
      std::exit(1);
    }
  }

  std::shared_ptr<BoardStore> store_;
};

}  // namespace kitpc
