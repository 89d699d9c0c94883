/*
 * Walks the text once, copying printable ASCII and whole UTF-8 sequences and writing any other
 * byte as \x and two hex digits.
 */
#include "base/printable.h"

namespace kitpc {

std::string printable(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += text[i++];
      continue;
    }
    // A whole UTF-8 character stays readable, unless it is a C1 control.
    const std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                              : 0;
    // A sequence cut off by the end of the text is not whole, and this test also keeps the loop
    // below inside it.
    bool whole = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    // C1 controls are 0xC2 followed by 0x80 to 0x9F: C2 85 comes out as \xc2\x85, while C2 A9
    // passes unchanged.
    const bool c1 = whole && length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (whole && !c1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 15];
    ++i;
  }
  return out;
}

}  // namespace kitpc
