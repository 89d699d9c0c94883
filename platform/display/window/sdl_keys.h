// The host keyboard as the PC's: SDL's physical keys with their modifiers and
// the state of NumLock, turned into the character and scan code a PC's BIOS
// gives for the same key.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "display/pixels/board_panel.h"
#include "keyboard/keyboard.h"

namespace kitpc {

// The key a PC reports for the physical key `key` pressed with `modifiers`;
// nothing where the PC reports none (a modifier alone, Alt with a keypad
// digit, which types a character code instead: see AltCodeEntry).
std::optional<Key> pc_key_from_sdl(SDL_Scancode key, std::uint16_t modifiers);

// The board panel's analyser keys, F11 with its modifiers (no program of the
// kit that uses the board reads F11): F11 shows or hides the analyser,
// Shift-F11 pauses it or lets it go on, Ctrl-F11 zooms in, Alt-F11 out.
std::optional<BoardPanel::AnalyserKey> analyser_key_from_sdl(SDL_Scancode key, std::uint16_t modifiers);

// The keypad digit (0..9) of a physical key, for Alt-code typing.
std::optional<int> keypad_digit(SDL_Scancode key);

// Holding Alt and typing a decimal code on the keypad gives that character
// when Alt is let go, as on the PC.
class AltCodeEntry {
 public:
  void digit(int d) {
    code_ = (code_ * 10 + d) & 0xFF;
    active_ = true;
  }
  // Alt was let go: the character typed, if any.
  std::optional<Key> release() {
    const bool had = active_;
    active_ = false;
    const int code = code_;
    code_ = 0;
    if (!had) return std::nullopt;
    return Key{static_cast<std::uint8_t>(code), 0};
  }

 private:
  int code_ = 0;
  bool active_ = false;
};

}  // namespace kitpc
