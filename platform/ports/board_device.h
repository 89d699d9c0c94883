// The trainer board behind the first parallel port, as the port bus sees it:
// a data latch, a status register and a control register, one byte each.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace kitpc {

class Board {
 public:
  virtual ~Board() = default;
  virtual void write_data(std::uint8_t value) = 0;
  virtual std::uint8_t read_data() = 0;
  virtual std::uint8_t read_status() = 0;
  virtual void write_control(std::uint8_t value) = 0;
  virtual std::uint8_t read_control() = 0;
};

// Thrown when a board cannot be opened; the text is the one-line reason.
struct BoardError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace kitpc
