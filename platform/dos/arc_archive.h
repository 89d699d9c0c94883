// ARC archives, as the compiler package's UNPACK.COM unpacks them: the
// members of an archive, each with its DOS name, date and time, and its
// bytes, read back from the methods the distribution's archives use (stored,
// packed and crunched: run-length coding and 12-bit dynamic LZW), each
// checked against its CRC. The browser build unpacks the demo's archives
// with it, where no host `arc` can run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kitpc {

struct ArcMember {
  std::string name;  // as stored: an 8.3 DOS name
  std::uint16_t dos_date = 0, dos_time = 0;
  std::vector<std::uint8_t> bytes;
};

// The archive's members in order; throws std::runtime_error saying which
// member is damaged, or which method is not one of those read here.
std::vector<ArcMember> read_arc(std::span<const std::uint8_t> archive);

}  // namespace kitpc
