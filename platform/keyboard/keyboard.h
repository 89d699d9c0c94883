// The PC keyboard: a queue of key presses, each with the character code and
// the scan code a PC's BIOS gives for it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kitpc {

struct Key {
  std::uint8_t ch = 0;  // 0 for an extended key
  std::uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

class Keyboard {
 public:
  void press(Key key) { queue_.push_back(key); }
  // A key is waiting (the second code of an extended key counts).
  bool waiting() const { return second_code_.has_value() || !queue_.empty(); }
  // The next code as getch gives it: an extended key as 0, then its scan code.
  std::optional<int> next_code();
  // The next whole key, as the BIOS keyboard read gives it.
  std::optional<Key> next_key();
  // The whole key the BIOS read would give next, left in the buffer.
  std::optional<Key> peek_key() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front();
  }

 private:
  std::deque<Key> queue_;
  std::optional<std::uint8_t> second_code_;
};

// A key by the name scripts use: one character ("L", "+", "`"), or a name
// such as Esc, Enter, F12, Up, with the prefixes Ctrl-, Alt- and Shift-.
// Returns nothing for a name or combination a PC keyboard does not give.
std::optional<Key> key_from_name(std::string_view name);
// The name a script gives `key` (key_from_name's inverse); nothing for a
// code no PC key with its modifiers gives.
std::optional<std::string> key_name(Key key);

// mod_numlock: NumLock is on and the key is one of the keypad's own (not a
// grey key), so that it types its digit; Shift turns it back into a moving key.
enum Modifier : unsigned { mod_none = 0, mod_shift = 1, mod_ctrl = 2, mod_alt = 4, mod_numlock = 8 };

// A physical key of the PC keyboard by its scan code, pressed with the given
// modifiers, as the BIOS reports it; nothing where the BIOS gives no code.
std::optional<Key> pc_key(std::uint8_t scan, unsigned modifiers);

// The scan code of the key that types `c` on a US keyboard, and whether it
// needs Shift; nothing for a character no single key types.
struct KeyStroke {
  std::uint8_t scan;
  bool shift;
};
std::optional<KeyStroke> stroke_for_char(char c);

namespace scan {
constexpr std::uint8_t esc = 0x01, backspace = 0x0E, tab = 0x0F, enter = 0x1C, space = 0x39;
constexpr std::uint8_t f1 = 0x3B, f10 = 0x44, f11 = 0x57, f12 = 0x58;
constexpr std::uint8_t home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D, end = 0x4F, down = 0x50,
                       pgdn = 0x51, ins = 0x52, del = 0x53;
}  // namespace scan

}  // namespace kitpc
