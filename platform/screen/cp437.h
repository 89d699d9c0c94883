// Code page 437, the PC's character set, as Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kitpc {

// The glyph of a character cell; NUL is a blank.
char32_t cp437_to_unicode(std::uint8_t c);
// UTF-8 of the glyph.
void append_cp437_utf8(std::string& out, std::uint8_t c);
// The code page 437 character of a Unicode code point, if it has one.
std::optional<std::uint8_t> unicode_to_cp437(char32_t u);

void append_utf8(std::string& out, char32_t u);

}  // namespace kitpc
