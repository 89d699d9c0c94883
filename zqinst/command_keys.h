// The IDE editor's command keys: the stored block of interface code 1 (two
// packed lists of 71 key sequences), the working entries the editor changes,
// how a sequence is shown, the key modes, the conflict check, and the
// full-screen editor that the main menu's "Editor commands" opens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zq {

constexpr int command_count = 71;
constexpr int sequence_capacity = 6;
constexpr std::size_t command_block_size = 604;
constexpr std::size_t hot_key_block_size = 100;
// However large the capacity words say a list is, it packs into this many bytes.
constexpr std::size_t packed_list_limit = 300;
// Offsets in the block: each list follows its capacity word.
constexpr std::size_t secondary_list_offset = 2;
constexpr std::size_t primary_capacity_offset = 302;
constexpr std::size_t primary_list_offset = 304;

enum KeyMode : std::uint8_t { verbatim = 0, ignore_case = 1, wordstar_like = 2 };

// Up to six key bytes; 0 and a scan code make one extended key.
struct KeySequence {
  std::uint8_t length = 0;
  std::array<std::uint8_t, sequence_capacity> bytes{};
  bool operator==(const KeySequence& other) const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), length) ==
           std::string_view(reinterpret_cast<const char*>(other.bytes.data()), other.length);
  }
};

struct CommandEntry {
  bool conflict = false;
  bool changed = false;
  KeySequence sequence;
  KeyMode mode = verbatim;
};

using CommandList = std::array<CommandEntry, command_count>;
struct CommandLists {
  CommandList primary, secondary;
};

using CommandBlock = std::array<std::uint8_t, command_block_size>;

// The customiser's own factory bindings, packed as the IDE ships them.
const CommandBlock& factory_command_block();

// The command's name; empty for the hidden slots, which keep what they hold.
std::string_view command_name(int slot);
inline bool command_shown(int slot) { return !command_name(slot).empty(); }

// The name of an extended key by its scan code, "?" where it has none.
std::string_view key_name(std::uint8_t scan_code);
// A sequence as the list shows it: "<CtrlK><CtrlB>", "<F1>", "k"...
// (code page 437 bytes).
std::string display_sequence(const KeySequence& sequence);

// One typed character as a key mode stores it.
std::uint8_t transform_key(std::uint8_t character, KeyMode mode);
// Every byte after the first transformed for the mode, scan codes kept.
KeySequence normalised(const KeySequence& sequence, KeyMode mode);

// The working entries of both lists, flags clear.
CommandLists unpack_command_block(std::span<const std::uint8_t, command_block_size> block);
// The bytes a list takes packed (each entry 1 + n, an empty one 2).
std::size_t packed_size(const CommandList& list);
// Packs both lists into the block, keeping its capacity words; when either
// list would take more than 300 bytes it returns false and leaves the
// block as it was.
bool pack_command_block(const CommandLists& lists, std::span<std::uint8_t, command_block_size> block);

// Clears every conflict flag, then marks each pair of sequences of one list
// where one (normalised for the other's mode) is a prefix of the other.
// True when any conflict was found.
bool check_conflicts(CommandLists& lists);

// The hot keys of interface block 8: length-prefixed key strings, ended by
// an empty one or the end of the block. True when `key` is one of them.
bool is_builtin_hot_key(std::span<const std::uint8_t, hot_key_block_size> hot_keys, const KeySequence& key);

// The main menu's "Editor commands": the full-screen editor of interface
// block 1 (the hot keys from block 8). When anything changed it packs the
// entries back on leaving and sets `modified`.
void editor_commands(bool& modified);

}  // namespace zq
