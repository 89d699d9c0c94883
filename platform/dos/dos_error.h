// DOS's error codes and file attributes, as its functions return and keep
// them.
#pragma once

#include <cstdint>

namespace kitpc {

enum DosError : std::uint16_t {
  dos_ok = 0,
  dos_invalid_function = 1,
  dos_file_not_found = 2,
  dos_path_not_found = 3,
  dos_too_many_open_files = 4,
  dos_access_denied = 5,
  dos_invalid_handle = 6,
  dos_insufficient_memory = 8,
  dos_invalid_memory_address = 9,  // a pointer argument that names no memory
  dos_invalid_access_code = 12,
  dos_invalid_drive = 15,
  dos_remove_current_directory = 16,
  dos_not_same_device = 17,
  dos_no_more_files = 18,
  dos_write_protected = 19,
  dos_drive_not_ready = 21,
  dos_sector_not_found = 27,
  dos_lock_violation = 33,
  dos_file_exists = 80,
};

// File attributes.
enum : std::uint8_t {
  attr_readonly = 0x01,
  attr_hidden = 0x02,
  attr_system = 0x04,
  attr_label = 0x08,
  attr_directory = 0x10,
  attr_archive = 0x20,
};

}  // namespace kitpc
