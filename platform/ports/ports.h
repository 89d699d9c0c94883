// The PC's I/O port bus as the programs use it: 16-bit accesses, the low byte
// at the port named and the high byte at the next one. The first parallel
// port (0x378..0x37A) is the trainer board; every other port floats.
#pragma once

#include <cstdint>
#include <memory>

#include "ports/board_device.h"

namespace kitpc {

constexpr int parallel_base = 0x378;

class Ports {
 public:
  explicit Ports(std::unique_ptr<Board> board) : board_(std::move(board)) {}
  void write_word(int port, std::uint16_t value) {
    write_byte(port, static_cast<std::uint8_t>(value & 0xFF));
    write_byte(port + 1, static_cast<std::uint8_t>(value >> 8));
  }
  std::uint16_t read_word(int port) { return static_cast<std::uint16_t>(read_byte(port) | (read_byte(port + 1) << 8)); }
  void write_byte(int port, std::uint8_t value);
  std::uint8_t read_byte(int port);
  Board& board() { return *board_; }

 private:
  std::unique_ptr<Board> board_;
};

}  // namespace kitpc
