// Function 29h: a file name in a command line parsed into a file control
// block, as C start-up code and FCB programs call it.
#include <cctype>
#include <cstring>
#include <string_view>

#include "dos/dos_files.h"

namespace kitpc {

namespace {

// What ends a name in a command line.
bool ends_name(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || std::string_view(".\"/\\[]<>|+=;:,").find(c) != std::string_view::npos;
}
// What may stand between names.
bool separator(char c) { return std::string_view(":.;,=+ \t").find(c) != std::string_view::npos; }

// One part of the name, `width` characters, blank-padded, `*` filling it
// with `?`; characters beyond `width` are passed over. True when it has a
// wildcard.
bool parse_part(const char*& p, char* field, std::size_t width) {
  bool wild = false;
  std::size_t n = 0;
  for (; !ends_name(*p); ++p) {
    char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (ch == '*') {
      for (; n < width; ++n) field[n] = '?';
      wild = true;
      continue;
    }
    if (ch == '?') wild = true;
    if (n < width) field[n++] = ch;
  }
  for (; n < width; ++n) field[n] = ' ';
  return wild;
}

}  // namespace

// DS:SI the text, ES:DI the FCB; AL's bits: 0 leading separators are passed
// over, 1 2 3 the drive, the name and the extension of the FCB stay as they
// are when the text has none. AL comes back 1 with a wildcard, 0 without,
// FFh for a drive there is not; SI just past the name.
DosError DosFiles::parse_name(DosCall& c) {
  const auto* text = static_cast<const char*>(c.ds_si);
  auto* fcb = static_cast<std::uint8_t*>(c.es_di);
  if (!text || !fcb) return dos_invalid_memory_address;
  const std::uint8_t how = c.al();
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (how & 1)
    while (separator(*p)) ++p;
  std::uint8_t result = 0;
  if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    const int number = std::toupper(static_cast<unsigned char>(p[0])) - 'A' + 1;
    if (!drive_number(number)) result = 0xFF;
    fcb[0] = static_cast<std::uint8_t>(number);
    p += 2;
  } else if (!(how & 2)) {
    fcb[0] = 0;
  }
  char name[8], ext[3];
  const char* at = p;
  bool wild = parse_part(p, name, sizeof name);
  if (p != at || !(how & 4)) std::memcpy(fcb + 1, name, sizeof name);
  if (*p == '.') {
    ++p;
    wild = parse_part(p, ext, sizeof ext) || wild;
    std::memcpy(fcb + 9, ext, sizeof ext);
  } else if (!(how & 8)) {
    std::memset(fcb + 9, ' ', 3);
  }
  if (result != 0xFF) result = wild ? 1 : 0;
  c.set_al(result);
  c.si = static_cast<std::uint16_t>(c.si + (p - text));
  return dos_ok;
}

}  // namespace kitpc
