// Finding the installation area in the IDE executable, and the load and save
// passes over its items. Every file operation goes through DOS, is counted
// and checked; the first failure ends the program (fatal).
#include "area.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos.h"
#include "io.h"
#include "screen.h"

namespace zq {

Settings settings;

std::span<std::uint8_t> iface_block(int code) {
  if (code < 1 || code > iface_code_count) return {};
  return std::span(settings.iface[static_cast<std::size_t>(code)])
      .first(iface_block_size[static_cast<std::size_t>(code)]);
}

bool iface_present(int code) {
  return code >= 1 && code <= iface_code_count && settings.iface_present[static_cast<std::size_t>(code)];
}

std::span<std::uint8_t> config_slot(int code) {
  const ConfigSlotKind slot = config_slot_kind(code);
  if (slot.kind == ValueKind::unknown) return {};
  return std::span(settings.config[static_cast<std::size_t>(code)]).first(slot.capacity);
}

bool config_present(int code) {
  return code >= 0 && code <= max_config_code && settings.config_present[static_cast<std::size_t>(code)];
}

int config_size(int code) {
  return code >= 0 && code <= max_config_code ? settings.config_size[static_cast<std::size_t>(code)] : 0;
}

std::uint16_t word_at(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return bytes.empty() ? 0 : bytes[0];
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

void set_word_at(std::span<std::uint8_t> bytes, std::uint16_t value) {
  if (bytes.size() >= 1) bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
  if (bytes.size() >= 2) bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

DisplayKind display_kind() {
  int mode = settings.text_mode;
  if (iface_present(6) && iface_block(6)[0] != 0xFF) mode = iface_block(6)[0];
  if (mode == 7) return DisplayKind::monochrome;
  if (mode >= 0 && mode <= 2) return DisplayKind::black_and_white;
  return DisplayKind::colour;
}

std::string complete_file_name(std::string name, std::string_view base, std::string_view extension, std::size_t limit) {
  if (name.empty() || name.back() == '\\' || name.back() == ':') return name.append(base).append(extension);
  // A dot among the last four characters (1-based place, 0 for none).
  std::size_t dot = 0;
  for (std::size_t place = name.size(); place > 0 && place + 4 > name.size(); --place)
    if (name[place - 1] == '.') {
      dot = place;
      break;
    }
  if (dot != 0 && dot != name.size()) {
    const char after = name[dot];
    if (after == '\\' || after == '/') {  // the dot belongs to a directory
      if (dot + 1 == name.size()) name.append(base);
      dot = 0;
    }
  }
  if (dot != 0 && dot == name.size() && (dot == 1 || name[dot - 2] == '.')) {  // "." or a name ending in ".."
    name.append("\\").append(base);
    dot = 0;
  }
  if (dot == 0 && name.size() + 4 <= limit) name.append(extension);
  return name;
}

namespace {

std::string decimal(unsigned value) { return std::to_string(value); }

// The new copy of the executable that a save is writing beside it, if any.
struct NewCopy {
  std::string name;
  int handle = -1;
};
NewCopy new_copy;

// A fatal end that first removes the save's unfinished new copy, so that a
// failed save leaves the executable as it was and nothing beside it.
[[noreturn]] void fail(std::string_view message) {
  if (!new_copy.name.empty()) {
    if (new_copy.handle >= 0) _dos_close(new_copy.handle);
    _dos_unlink(new_copy.name.c_str());
    new_copy = {};
  }
  fatal(message);
}

// The checked file operations, on the open executable unless told another
// handle.
void seek_to(std::uint32_t position, int handle = settings.handle) {
  ++settings.seeks;
  long at = 0;
  if (_dos_seek(handle, static_cast<long>(position), 0, &at) != 0)
    fail("Internal seek error #" + decimal(settings.seeks));
}

// The file's size, the position left at its end.
std::uint32_t seek_to_end(int handle = settings.handle) {
  ++settings.seeks;
  long size = 0;
  if (_dos_seek(handle, 0, 2, &size) != 0) fail("Internal seek error #" + decimal(settings.seeks));
  return static_cast<std::uint32_t>(size);
}

// Reads up to `bytes.size()` bytes, returning how many came; only an I/O
// error is fatal (the signature search reads to the end of the file).
std::size_t read_some(std::span<std::uint8_t> bytes, int handle = settings.handle) {
  ++settings.reads;
  unsigned done = 0;
  if (_dos_read(handle, bytes.data(), static_cast<unsigned>(bytes.size()), &done) != 0)
    fail("Internal read I/O error #" + decimal(settings.reads));
  return done;
}

void read_bytes(std::span<std::uint8_t> bytes, int handle = settings.handle) {
  if (read_some(bytes, handle) < bytes.size()) fail("Internal read count error #" + decimal(settings.reads));
}

void write_bytes(std::span<const std::uint8_t> bytes, int handle) {
  ++settings.writes;
  unsigned done = 0;
  if (_dos_write(handle, bytes.data(), static_cast<unsigned>(bytes.size()), &done) != 0)
    fail("Internal write I/O error #" + decimal(settings.writes));
  if (done < bytes.size()) fail("Internal write count error #" + decimal(settings.writes));
}

std::uint16_t read_word() {
  std::uint8_t b[2];
  read_bytes(b);
  return word_at(b);
}

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The signature's file position, searching forward from the current one
// in blocks of 2048 bytes. A signature whose first byte lies too near the
// block's end to be compared is moved to the buffer's front and the buffer
// filled up from the file before scanning again.
std::uint32_t find_signature(std::uint32_t from) {
  constexpr std::size_t block = 2048;
  std::uint8_t buffer[block];
  std::uint32_t after = from;  // the file position after the last read
  std::size_t valid = read_some(buffer);
  after += static_cast<std::uint32_t>(valid);
  const auto first = static_cast<std::uint8_t>(signature[0]);
  std::size_t i = 0;  // 0-based scanning index
  while (valid > 0) {
    const void* hit = std::memchr(buffer + i, first, valid - i);
    if (!hit) {
      valid = read_some(buffer);
      after += static_cast<std::uint32_t>(valid);
      i = 0;
      continue;
    }
    i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buffer);
    const std::size_t held = valid - i;
    if (held >= signature.size()) {
      if (std::memcmp(buffer + i, signature.data(), signature.size()) == 0)
        return after - static_cast<std::uint32_t>(valid) + static_cast<std::uint32_t>(i);
      ++i;
      continue;
    }
    std::memmove(buffer, buffer + i, held);
    const std::size_t more = read_some(std::span(buffer + held, block - held));
    after += static_cast<std::uint32_t>(more);
    if (more == 0) break;  // the file ends inside what could be the signature
    valid = held + more;
    i = 0;
  }
  fatal("Wrong version of " + settings.name);
}

// The bytes an item moves: an interface block its fixed size, a
// configuration value its record's size but never more than its slot.
std::size_t iface_bytes(int code) { return iface_block_size[static_cast<std::size_t>(code)]; }
std::size_t config_bytes(const ConfigItem& item) {
  return std::min<std::size_t>(static_cast<std::size_t>(item.size), config_slot_kind(item.code).capacity);
}
bool known_iface(int code) { return code >= 1 && code <= iface_code_count; }
bool moved(const ConfigItem& item) { return config_slot_kind(item.code).kind != ValueKind::unknown && item.size > 0; }

// Refuses an executable where an item that would be read or written does
// not lie wholly inside the file, so that a save can fail only on an I/O
// error and never leaves the file partly written.
void check_items_inside() {
  settings.size = seek_to_end();
  const std::uint64_t end = settings.size;
  for (int n = 0; n < settings.iface_item_count; ++n) {
    const IfaceItem& item = settings.iface_items[static_cast<std::size_t>(n)];
    if (known_iface(item.code) && item.position + std::uint64_t{iface_bytes(item.code)} > end)
      fatal("Iface item " + decimal(item.code) + " lies outside " + settings.name);
  }
  for (int n = 0; n < settings.config_item_count; ++n) {
    const ConfigItem& item = settings.config_items[static_cast<std::size_t>(n)];
    if (moved(item) && item.position + std::uint64_t{config_bytes(item)} > end)
      fatal("Config item " + decimal(item.code) + " lies outside " + settings.name);
  }
}

}  // namespace

void locate_area() {
  if (_dos_open(settings.name.c_str(), 2, &settings.handle) != 0) fatal("Can't find '" + settings.name + "'");
  // The MZ header: header paragraphs, relocation table, overlay number.
  std::uint8_t header[50];
  read_bytes(header);
  const std::uint32_t h = le16(header + 0x08), r = le16(header + 0x18), v = le16(header + 0x1A);
  seek_to(16 * v + r);
  const std::uint32_t ro = read_word(), rs = read_word();
  // The first relocation patches the word that loads the data segment.
  seek_to(16 * (h + rs) + ro);
  const std::uint32_t d = read_word();
  settings.data_start = 16 * (h + d);
  seek_to(settings.data_start);
  settings.signature_pos = find_signature(settings.data_start);

  seek_to(settings.signature_pos + static_cast<std::uint32_t>(signature.size()));
  if ((read_word() >> 8) != version_high_byte) fatal("Version doesn't match");
  settings.area_pos = settings.signature_pos + static_cast<std::uint32_t>(signature.size()) + 2;
  const std::uint32_t area_off = read_word(), area_seg = read_word();
  const std::uint32_t area_addr = 16 * area_seg + area_off;

  // The interface item list: 1 to 16 records, then one with code 0.
  settings.iface_items = {};
  settings.iface_item_count = 0;
  settings.table_pos = 0;
  bool have_table = false, list_ended = false;
  for (int place = 1; place <= max_iface_items + 1; ++place) {
    std::uint8_t record[6];
    read_bytes(record);
    IfaceItem item{le16(record), le16(record + 2), le16(record + 4), 0};
    if (item.code == 0) {
      list_ended = place >= 2;
      break;
    }
    item.position = settings.area_pos + (16 * std::uint32_t{item.segment} + item.offset) - area_addr;
    if (item.code == table_code) {
      settings.table_pos = item.position;
      have_table = true;
    }
    settings.iface_items[static_cast<std::size_t>(settings.iface_item_count++)] = item;
  }
  // Without its item 9 the list does not say where the table lies.
  if (!list_ended || !have_table) fatal("Error reading Iface items");

  // The configuration item table: 1 to 100 records, then one with 0xFFFF.
  seek_to(settings.table_pos);
  settings.config_items = {};
  settings.config_item_count = 0;
  bool table_ended = false;
  for (int place = 1; place <= max_config_items + 1; ++place) {
    std::uint8_t record[6];
    read_bytes(record);
    ConfigItem item{le16(record), static_cast<std::int16_t>(le16(record + 2)), le16(record + 4), 0};
    if (item.code == config_table_end) {
      table_ended = place >= 2;
      break;
    }
    item.position = settings.data_start + item.offset;
    settings.config_items[static_cast<std::size_t>(settings.config_item_count++)] = item;
  }
  if (!table_ended) fatal("Count error reading Config Items");
  check_items_inside();
}

namespace {

// Opens the executable by name for its date and time and closes it again.
void capture_date_and_time() {
  int handle = -1;
  if (_dos_open(settings.name.c_str(), 2, &handle) != 0) fatal("Cannot open file");
  unsigned date = 0, time = 0;
  if (_dos_getftime(handle, &date, &time) != 0) fatal("Cannot get date/time");
  settings.date = static_cast<std::uint16_t>(date);
  settings.time = static_cast<std::uint16_t>(time);
  if (_dos_close(handle) != 0) fatal("Cannot close file");
}

constexpr std::size_t copy_block = 2048;

// Whether the file open as `handle` holds the same bytes as the executable
// kept open since the load, both settings.size long.
bool same_bytes(int handle) {
  seek_to(0, handle);
  seek_to(0);
  std::uint8_t on_disk[copy_block], loaded[copy_block];
  for (std::uint32_t left = settings.size; left > 0;) {
    const std::size_t n = std::min<std::size_t>(left, copy_block);
    if (read_some(std::span(on_disk, n), handle) != n || read_some(std::span(loaded, n)) != n) return false;
    if (std::memcmp(on_disk, loaded, n) != 0) return false;
    left -= static_cast<std::uint32_t>(n);
  }
  return true;
}

// A save goes only over the file it loaded. DOS shows no inode, so the file
// found by the executable's name now must have the size and the date and
// time it had at load and hold the bytes of the file kept open since; one
// that another program cut, changed or put in its place, or made read-only,
// is left as it is.
void check_unchanged() {
  const std::string changed = settings.name + " has changed on disk: nothing saved";
  unsigned attributes = 0;
  if (_dos_getfileattr(settings.name.c_str(), &attributes) != 0) fatal(changed);
  if (attributes & _A_RDONLY) fatal(settings.name + " is read-only: nothing saved");
  int handle = -1;
  if (_dos_open(settings.name.c_str(), 0, &handle) != 0) fatal(changed);
  unsigned date = 0, time = 0;
  const bool same = _dos_getftime(handle, &date, &time) == 0 && date == settings.date && time == settings.time &&
                    seek_to_end(handle) == settings.size && seek_to_end() == settings.size && same_bytes(handle);
  _dos_close(handle);
  if (!same) fatal(changed);
}

// The directory part of the executable's name ("C:\ZQ\" of "C:\ZQ\ZQ.EXE").
std::string directory_of(const std::string& name) {
  const std::size_t end = name.find_last_of("\\/:");
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// A name beside the executable that nothing holds yet: ZQINS000.NEW,
// ZQINS001.NEW, ... so that the new copy never empties a file of the
// user's, and a copy left by a save that was cut short is never taken for
// anything else.
std::string unused_copy_name() {
  constexpr unsigned file_not_found = 2;
  const std::string directory = directory_of(settings.name);
  for (int n = 0; n < 1000; ++n) {
    char base[16];
    std::snprintf(base, sizeof base, "ZQINS%03d.NEW", n);
    const std::string candidate = directory + base;
    unsigned attributes = 0;
    const unsigned error = _dos_getfileattr(candidate.c_str(), &attributes);
    if (error == file_not_found) return candidate;
    if (error != 0) break;
  }
  fatal("Cannot create file");
}

// The save writes a whole new copy of the executable beside it and puts
// that over the executable in one step, so that a save cut short at any
// point (a full disk, a failed write, a killed program) leaves the old
// file, and a finished one the new. Here the copy is made and filled with
// the executable's bytes; the item walk then writes the settings into it.
void begin_new_copy() {
  const std::string name = unused_copy_name();
  int handle = -1;
  if (_dos_creat(name.c_str(), _A_NORMAL, &handle) != 0) fatal("Cannot create file");
  new_copy = {name, handle};
  seek_to(0);
  std::uint8_t block[copy_block];
  for (std::uint32_t left = settings.size; left > 0;) {
    const std::size_t n = std::min<std::size_t>(left, copy_block);
    read_bytes(std::span(block, n));
    write_bytes(std::span(block, n), new_copy.handle);
    left -= static_cast<std::uint32_t>(n);
  }
}

// The new copy gets the executable's date and time, goes to the disk whole,
// and replaces the executable (which gives it the old file's permissions).
void finish_new_copy() {
  if (_dos_setftime(new_copy.handle, settings.date, settings.time) != 0) fail("Cannot set date/time");
  if (_dos_commit(new_copy.handle) != 0) fail("Cannot flush file");
  const unsigned closed = _dos_close(new_copy.handle);
  new_copy.handle = -1;
  if (closed != 0) fail("Cannot close file");
  if (_dos_close(settings.handle) != 0) fail("Cannot close file");
  settings.handle = -1;
  if (_dos_replace(new_copy.name.c_str(), settings.name.c_str()) != 0) fail("Cannot replace " + settings.name);
  new_copy = {};
}

void move_item(int handle, std::uint32_t position, std::span<std::uint8_t> bytes, Direction direction) {
  seek_to(position, handle);
  if (direction == Direction::load) read_bytes(bytes, handle);
  else write_bytes(bytes, handle);
}

}  // namespace

void transfer_settings(Direction direction) {
  if (direction == Direction::load) {
    status_message("Searching " + settings.name + "...", false);
    settings.seeks = settings.reads = settings.writes = 0;
    locate_area();
    capture_date_and_time();
    status_message("Reading " + settings.name + "...", false);
  } else {
    status_message("Saving data to " + settings.name + "...", false);
    check_unchanged();
    begin_new_copy();
  }
  const int handle = direction == Direction::load ? settings.handle : new_copy.handle;

  for (int n = 0; n < settings.iface_item_count; ++n) {
    const IfaceItem& item = settings.iface_items[static_cast<std::size_t>(n)];
    if (!known_iface(item.code)) {
      status_message("Unrecognized iface code: " + decimal(item.code), true);
      continue;
    }
    if (iface_bytes(item.code) == 0) continue;  // code 9: the table's place
    if (direction == Direction::save && item.code == hot_keys_code) continue;
    move_item(handle, item.position, iface_block(item.code), direction);
    if (direction == Direction::load) settings.iface_present[item.code] = true;
  }
  for (int n = 0; n < settings.config_item_count; ++n) {
    const ConfigItem& item = settings.config_items[static_cast<std::size_t>(n)];
    if (config_slot_kind(item.code).kind == ValueKind::unknown) {
      status_message("Unrecognized config code: " + decimal(item.code), true);
      continue;
    }
    if (direction == Direction::load) settings.config_size[item.code] = item.size;
    if (item.size <= 0) continue;
    move_item(handle, item.position, config_slot(item.code).first(config_bytes(item)), direction);
    if (direction == Direction::load) settings.config_present[item.code] = true;
  }

  if (direction == Direction::save) {
    finish_new_copy();
    status_message("", false);
  }
}

}  // namespace zq
