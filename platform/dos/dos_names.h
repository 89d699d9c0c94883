// DOS's file names: the 8.3 form, the characters it allows, the devices
// and the wildcard matching of a directory search.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kitpc {

// DOS's names are ASCII: only a to z have an upper case.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `name` in upper case when it is a valid 8.3 name (one to eight characters,
// optionally a dot and up to three more, of the characters DOS allows; a
// dot with nothing after it is dropped);
// nothing otherwise. `.` and `..` are not names.
std::optional<std::string> dos_name(std::string_view name);

// A name as a DOS call takes it from a path: blanks at the end of the name
// or of its extension dropped, the name cut to eight characters and the
// extension to three ("TOOLONGNAME.TEXT " is TOOLONGN.TEX). A name with a
// second dot stays as it is, for dos_name to refuse.
std::string given_name(std::string_view part);

// Whether `name` (with or without an extension, any case) is one of DOS's
// character devices: CON, NUL, AUX, PRN, COM1-COM4, LPT1-LPT3. Gives the
// device's name in upper case.
std::optional<std::string> dos_device(std::string_view name);

// A search pattern in the eleven-character form DOS compares names in:
// the name padded to eight, the extension to three, `*` filling the rest of
// its part with `?`. Nothing when the pattern is not a valid name with
// wildcards.
std::optional<std::string> search_pattern(std::string_view pattern);
// Whether the 8.3 name (or `.`, `..`) matches the eleven-character pattern;
// `?` matches any character, the padding too.
bool pattern_matches(const std::string& pattern, std::string_view name);

}  // namespace kitpc
