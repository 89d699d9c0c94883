#include "ports/ports.h"

namespace kitpc {

void Ports::write_byte(int port, std::uint8_t value) {
  switch (port & 0xFFFF) {
    case parallel_base: board_->write_data(value); break;
    case parallel_base + 1: break;  // the status register takes no writes
    case parallel_base + 2: board_->write_control(value); break;
    default: break;
  }
}

std::uint8_t Ports::read_byte(int port) {
  switch (port & 0xFFFF) {
    case parallel_base: return board_->read_data();
    case parallel_base + 1: return board_->read_status();
    case parallel_base + 2: return board_->read_control();
    default: return 0xFF;  // nothing drives the bus
  }
}

}  // namespace kitpc
