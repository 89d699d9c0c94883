// The installation area of the IDE executable and the settings read from it.
//
// ZQ.EXE carries, inside its initialised data, a signature, a version word
// and two tables that say where each customisable setting lies in the file:
// the interface item list (blocks of fixed size, codes 1 to 16) and the
// configuration item table (values of up to a slot's capacity, by code).
// The load pass finds the area and reads every item it knows into the
// settings store; the menus and editors change the store; the save pass
// writes the same items back to the same places, in a new copy of the file
// that replaces it whole, with the file's date and time. Every file operation is checked and counted; a failure is
// fatal: a message on row 25, exit code 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zq {

// --- The codes the customiser knows ---------------------------------------

inline constexpr int iface_code_count = 16;  // codes 1 to 16
// The block size of each interface code (index 0 unused), fixed by the
// customiser whatever the file says. Code 9 only marks the configuration
// table; code 8 (the IDE's built-in hot keys) is read but never written.
inline constexpr std::array<std::uint16_t, iface_code_count + 1> iface_block_size = {0, 604, 2,  35, 70, 1,  1, 1, 100,
                                                                                     0, 2,   35, 35, 70, 70, 2, 2};
inline constexpr std::size_t largest_iface_block = 604;
inline constexpr int table_code = 9;     // the interface item giving the configuration table
inline constexpr int hot_keys_code = 8;  // read, never written

// How a configuration value is kept: a 16-bit number, an 8-bit number (code
// 8 is one in a 2-byte slot), a NUL-terminated text (the capacity counts
// the NUL), or not known to the customiser.
enum class ValueKind : std::uint8_t { unknown, word, byte, text };
struct ConfigSlotKind {
  ValueKind kind;
  std::uint8_t capacity;  // 0 for an unknown code
};
inline constexpr int max_config_code = 321;
inline constexpr std::size_t largest_config_slot = 129;
// The slot of configuration code `code`; {unknown, 0} for a code the
// customiser does not know (7, 10, 11, 12, 15, 16, 129, 131, 214, ...).
constexpr ConfigSlotKind config_slot_kind(int code) {
  constexpr ConfigSlotKind word_slot{ValueKind::word, 2}, byte_slot{ValueKind::byte, 1};
  const auto in = [code](int low, int high) { return code >= low && code <= high; };
  // clang-format off
  switch (code) {
    case 1: case 2: case 3: case 9: case 13: case 14: case 18: case 19: case 20: case 21: case 22: case 23: case 24:
      return word_slot;
    case 8:
      return {ValueKind::byte, 2};
    case 4: case 5: case 6: case 17: case 130: case 132: case 133:
      return byte_slot;
    case 300: case 301: case 302: case 303: case 307: case 317: case 319: case 320: case 321:
      return {ValueKind::text, 129};
    case 304: case 305: case 306: case 318:
      return {ValueKind::text, 11};
    default:
      break;
  }
  // clang-format on
  if (in(308, 316)) return {ValueKind::text, 31};
  if (in(100, 128) || (in(200, 226) && code != 214)) return byte_slot;
  return {ValueKind::unknown, 0};
}

// --- The installation area as found in the file ----------------------------

inline constexpr int max_iface_items = 16;    // before the code-0 record
inline constexpr int max_config_items = 100;  // before the 0xFFFF record
inline constexpr std::uint16_t config_table_end = 0xFFFF;
// "Vexel C Configuration File " then 0x1A and 0x00: no length byte.
inline constexpr std::string_view signature{"Vexel C Configuration File \x1A\0", 29};
inline constexpr std::uint8_t version_high_byte = 3;

// One record of the interface item list with the file position of its data.
struct IfaceItem {
  std::uint16_t code = 0;
  std::uint16_t offset = 0, segment = 0;  // the run-time far address of the data
  std::uint32_t position = 0;
};
// One record of the configuration item table with its file position.
struct ConfigItem {
  std::uint16_t code = 0;
  std::int16_t size = 0;     // bytes moved; 0 or negative: neither read nor written
  std::uint16_t offset = 0;  // within the IDE's data segment
  std::uint32_t position = 0;
};

// The interface palette of the customiser's own screen and, for the colour
// editor, the kind of display whose colour tables are edited.
enum class DisplayKind : std::uint8_t { colour, black_and_white, monochrome };

// --- The settings store -----------------------------------------------------

struct Settings {
  // Interface blocks by code: block n uses its first iface_block_size[n]
  // bytes. A block is present when the load pass read it.
  std::array<std::array<std::uint8_t, largest_iface_block>, iface_code_count + 1> iface{};
  std::array<bool, iface_code_count + 1> iface_present{};
  // Configuration slots by code: slot c uses its first capacity bytes. A
  // value is present when the load pass read it (size above 0).
  std::array<std::array<std::uint8_t, largest_config_slot>, max_config_code + 1> config{};
  std::array<bool, max_config_code + 1> config_present{};
  // The size in the file's record of each code (the last record of a code
  // that occurs twice); 0 for a code the file does not carry.
  std::array<std::int16_t, max_config_code + 1> config_size{};

  std::string name = "ZQ.EXE";       // the executable, at most 128 characters
  std::uint16_t date = 0, time = 0;  // its DOS date and time, captured at load
  std::uint32_t size = 0;            // and its size then
  bool modified = false;             // set by every editor that changes a value

  // Checked file operations so far; each failure message names its count.
  std::uint16_t seeks = 0, reads = 0, writes = 0;

  // The area as read: the item records in file order, with their positions.
  std::array<IfaceItem, max_iface_items + 1> iface_items{};
  int iface_item_count = 0;
  std::array<ConfigItem, max_config_items + 1> config_items{};
  int config_item_count = 0;
  std::uint32_t data_start = 0;     // DataStart: the data segment in the file
  std::uint32_t signature_pos = 0;  // S
  std::uint32_t area_pos = 0;       // AreaPos: the far address after the version word
  std::uint32_t table_pos = 0;      // the configuration item table
  int handle = -1;                  // the executable, open from load to the end

  // The screen: the text mode found at start-up (restored at exit), the
  // normalised working mode (2, 3 or 7) and its palette, the cursor shape
  // to give back on a fatal end, and the machine test's answer.
  int start_mode = 3;
  int text_mode = 3;
  DisplayKind palette = DisplayKind::colour;
  std::uint16_t start_cursor_shape = 0x0607;
  bool compaq = false;
};
extern Settings settings;

// Interface block `code` (1 to 16) at its fixed size; empty for code 9 and
// for codes outside 1 to 16.
std::span<std::uint8_t> iface_block(int code);
bool iface_present(int code);
// Configuration slot `code` at its full capacity; empty for unknown codes.
std::span<std::uint8_t> config_slot(int code);
bool config_present(int code);
// The size of the code's record in the file (0 when it has none).
int config_size(int code);
// A 16-bit value of a slot or block, low byte first, and its store.
std::uint16_t word_at(std::span<const std::uint8_t> bytes);
void set_word_at(std::span<std::uint8_t> bytes, std::uint16_t value);

// The colour tables an editor of colours works on: those of the display
// mode byte (interface code 6), or of the text mode in force when it is
// 0xFF (default) or not loaded. Mode 7 is monochrome, 0 to 2 black and
// white, every other mode colour.
DisplayKind display_kind();

// --- Start-up facts ---------------------------------------------------------

// File-name completion: `name` completed with `base` and `extension` (".EXE"
// form), the extension only while the result stays within `limit`
// characters. Also the completion of the primary, project and pick file
// names in the menus.
std::string complete_file_name(std::string name, std::string_view base, std::string_view extension, std::size_t limit);

// --- Load and save ----------------------------------------------------------

enum class Direction { load, save };
// The load pass (status lines, locating the area, capturing the date and
// time, reading every known item; the file stays open) or the save pass.
// The save first checks that the file under the name is still the one
// loaded (its size, date and time and every byte; otherwise a fatal end
// with nothing written), then makes a new copy of it beside it (a name of
// the form ZQINS000.NEW that nothing holds), writes every known item but
// code 8 to the same places in the copy, gives the copy the old date and
// time, commits it and puts it over the executable in one step
// (_dos_replace, which keeps the old file's permissions on the host). The
// executable is therefore always whole, old or new; a failed save removes
// its copy. One item walk serves load and save.
void transfer_settings(Direction direction);

// The area's place in the open executable: fills the item lists and the
// positions of the store from settings.name. Called by the load pass.
void locate_area();

// The fatal end: `message` at column 1 of row 25 in the normal attribute,
// the rest of the row cleared, the cursor shape given back, exit code 1.
// The screen is not cleared and the text mode not restored.
[[noreturn]] void fatal(std::string_view message);

}  // namespace zq
