// A maker of stand-in IDE executables: an MZ executable whose initialised
// data carry an installation area laid out as the customiser requires it,
// with every interface and configuration item it knows at a plausible
// factory value. The code and data around the area are stand-ins. Tests,
// benchmarks and the demo machine make their ZQ.EXE with it; the options
// choose the faults and shapes a test needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zqexe {

struct Options {
  // Known codes left out of the interface list or the configuration table.
  std::set<int> iface_absent, config_absent;
  // Records with codes the customiser does not know, after the known ones.
  std::vector<int> iface_unknown, config_unknown;
  // The size field of a configuration record (0, negative or above the
  // slot's capacity); the file reserves room for what it says.
  std::map<int, int> config_size;
  // The offset field of a configuration record (its value is not placed).
  std::map<int, int> config_offset;
  // Exactly this many records before the end record: the list is cut, or
  // filled up with repeats of its records from the first on (0: the end
  // record comes first).
  std::optional<int> iface_items, config_items;
  std::uint16_t version = 0x0302;  // the high byte must be 3
  // Where the signature starts, counted from the data segment's start in
  // the file (so a 2048-byte block boundary can fall inside it); default
  // just after the configuration values.
  std::optional<std::uint32_t> signature_offset;
  // The whole file's size: filler after the area (0: no filler).
  std::uint32_t size = 0;
};

// Where things lie in the made file (file positions).
struct Layout {
  std::uint32_t data_start = 0;     // the data segment
  std::uint32_t signature_pos = 0;  // the signature's first byte
  std::uint32_t area_pos = 0;       // the far address after the version word
  std::uint32_t iface_list_pos = 0, config_table_pos = 0;
  std::map<int, std::uint32_t> iface_pos, config_pos;  // each known item's data
};

struct Image {
  std::vector<std::uint8_t> bytes;
  Layout layout;
};

// Throws std::invalid_argument for options that cannot be laid out (a
// signature offset inside the configuration values, a size below what the
// area needs, a count below 0 or above 1000).
Image make_image(const Options& options = {});
// Makes the image and writes it to `path` (replacing a file there); throws
// std::runtime_error with the reason when the file cannot be written.
Layout write_executable(const std::filesystem::path& path, const Options& options = {});

// The factory value of an interface block (its fixed size) and of a
// configuration value (its slot's capacity); empty for unknown codes.
std::vector<std::uint8_t> factory_iface_block(int code);
std::vector<std::uint8_t> factory_config_value(int code);
// The slot capacity of a known configuration code, 0 for an unknown one.
int config_capacity(int code);
// The interface codes and configuration codes the customiser knows, in
// ascending order.
const std::vector<int>& known_iface_codes();
const std::vector<int>& known_config_codes();

// The command line of make_zq_exe: fills `options` and `path` from the
// arguments after the program name; throws std::invalid_argument with a
// one-line reason for a bad one. Returns false after --help (usage text in
// `help`).
bool parse_command_line(const std::vector<std::string>& args, Options& options, std::filesystem::path& path,
                        std::string& help);

}  // namespace zqexe
