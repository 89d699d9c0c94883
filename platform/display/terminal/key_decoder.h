// What a terminal sends for a key (a byte, a UTF-8 character, an escape
// sequence of xterm or the VT family) as the PC key it most likely was, with
// the BIOS character and scan codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keyboard.h"

namespace kitpc {

class KeyDecoder {
 public:
  // Takes the bytes the terminal sent; returns the keys they complete. A
  // sequence cut between two reads waits for the rest.
  std::vector<Key> feed(std::string_view bytes);
  // Bytes are held that may be the start of a sequence (a lone Esc so far).
  bool pending() const { return !held_.empty(); }
  // Nothing more came soon after the held bytes: an Esc alone is the Esc
  // key, Esc and one character is that character with Alt.
  std::vector<Key> timeout();

 private:
  // Decodes one key from the front of held_; returns the bytes it took, 0
  // when the bytes so far are not complete.
  std::size_t decode_one(std::vector<Key>& keys, bool at_end);

  std::string held_;
};

}  // namespace kitpc
