/*
 * Checks and reshapes file names in two forms: the dotted 8.3 text and the eleven-character form
 * without a dot. Names and search patterns pass through the same splitting and character check,
 * with wildcards let in for patterns alone. A search turns its pattern into the eleven-character
 * form once, then each name is converted the same way and compared position by position.
 */
#include "dos/dos_names.h"

#include <algorithm>
#include <array>

namespace kitpc {

namespace {

// The characters of a DOS name besides letters and digits. Everything
// else (control characters, space, the separators and `"*+,/:;<=>?[\]|`)
// is refused, and so is every byte above ASCII.
constexpr std::string_view extra_name_characters = "!#$%&'()-@^_`{}~";

// The ASCII characters a name may hold, looked up by their code.
constexpr std::array<bool, 128> name_characters = [] {
  std::array<bool, 128> allowed{};
  for (char c = '0'; c <= '9'; ++c) allowed[static_cast<unsigned char>(c)] = true;
  for (char c = 'A'; c <= 'Z'; ++c) allowed[static_cast<unsigned char>(c)] = true;
  for (char c = 'a'; c <= 'z'; ++c) allowed[static_cast<unsigned char>(c)] = true;
  for (const char c : extra_name_characters) allowed[static_cast<unsigned char>(c)] = true;
  return allowed;
}();

bool name_character(char c, bool wildcards) {
  const auto u = static_cast<unsigned char>(c);
  // The table has 128 entries, so bytes above ASCII must be turned away before the lookup.
  if (u >= 0x80) return false;
  if (wildcards && (c == '*' || c == '?')) return true;
  return name_characters[u];
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

// Splits an 8.3 name at its dot, checking both parts.
bool split_name(std::string_view name, bool wildcards, std::string_view& base, std::string_view& ext) {
  // The split is at the first dot. A second one lands in the extension, where the character check
  // refuses it, and a leading dot leaves the base empty, which is refused too.
  const std::size_t dot = name.find('.');
  base = name.substr(0, dot);
  ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (const char c : base)
    if (!name_character(c, wildcards)) return false;
  for (const char c : ext)
    if (!name_character(c, wildcards)) return false;
  return true;
}

// `part` padded with blanks to `width`, `*` turned into `?` to its end.
std::string fcb_part(std::string_view part, std::size_t width) {
  std::string out;
  for (const char c : part) {
    if (c == '*') break;
    out += ascii_upper(c);
  }
  const bool star = part.find('*') != std::string_view::npos;
  out.resize(width, star ? '?' : ' ');
  return out;
}

}  // namespace

std::optional<std::string> dos_name(std::string_view name) {
  std::string_view base, ext;
  if (!split_name(name, /*wildcards=*/false, base, ext)) return std::nullopt;
  if (ext.empty()) return upper(base);  // "NAME." is NAME
  return upper(name);
}

std::string given_name(std::string_view part) {
  const auto trimmed = [](std::string_view text, std::size_t width) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text.substr(0, width));
  };
  const std::size_t dot = part.find('.');
  if (dot == std::string_view::npos) return trimmed(part, 8);
  const std::string_view ext = part.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos) return std::string(part);
  // The dot is put back even when the extension is blank, so "NAME. " gives "NAME.", and `.` comes
  // through unchanged.
  return trimmed(part.substr(0, dot), 8) + "." + trimmed(ext, 3);
}

std::optional<std::string> dos_device(std::string_view name) {
  static constexpr std::array<std::string_view, 11> devices = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                                               "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  // The extension plays no part, so "con.txt" is CON. The comparison below covers both lengths, so
  // "COM12" is not taken for COM1.
  const std::string_view base = name.substr(0, name.find('.'));
  const auto same = [](char given, char device) { return ascii_upper(given) == device; };
  for (const std::string_view device : devices)
    if (std::equal(base.begin(), base.end(), device.begin(), device.end(), same)) return std::string(device);
  return std::nullopt;
}

std::optional<std::string> search_pattern(std::string_view pattern) {
  std::string_view base, ext;
  // These two would fail the split because their base is empty, so they are padded whole.
  if (pattern == "." || pattern == "..") return fcb_part(pattern, 11);
  if (!split_name(pattern, /*wildcards=*/true, base, ext)) return std::nullopt;
  return fcb_part(base, 8) + fcb_part(ext, 3);
}

bool pattern_matches(const std::string& pattern, std::string_view name) {
  std::string fcb;
  if (name == "." || name == "..") {
    fcb = std::string(name);
    fcb.resize(11, ' ');
  } else {
    const std::size_t dot = name.find('.');
    fcb = fcb_part(name.substr(0, dot), 8) + fcb_part(dot == std::string_view::npos ? "" : name.substr(dot + 1), 3);
  }
  // The pattern must hold eleven characters in upper case, as search_pattern gives them, since
  // just the name is converted here.
  for (std::size_t i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != fcb[i]) return false;
  return true;
}

}  // namespace kitpc
