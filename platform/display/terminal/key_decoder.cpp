#include "display/terminal/key_decoder.h"

#include <optional>

#include "screen/cp437.h"

namespace kitpc {

namespace {

constexpr unsigned char esc = 0x1B;

// A physical key and the modifiers held with it.
struct Press {
  std::uint8_t scan;
  unsigned modifiers;
};

std::optional<Press> typed(char c, unsigned modifiers = mod_none) {
  const auto stroke = stroke_for_char(c);
  if (!stroke) return std::nullopt;
  return Press{stroke->scan, modifiers | (stroke->shift ? mod_shift : mod_none)};
}

// One byte as the key that most likely sent it. The terminal cannot tell
// Enter from Ctrl-M or Tab from Ctrl-I; a PC user pressing these meant the
// named keys, and Backspace arrives as DEL or, on some terminals, as ^H.
std::optional<Press> byte_press(unsigned char b) {
  switch (b) {
    case 0x0D: return Press{scan::enter, mod_none};
    case 0x0A: return Press{scan::enter, mod_ctrl};
    case 0x09: return Press{scan::tab, mod_none};
    case 0x7F:
    case 0x08: return Press{scan::backspace, mod_none};
    case esc: return Press{scan::esc, mod_none};
    case 0x00: return typed('2', mod_ctrl);  // Ctrl-@
    case 0x1C: return typed('\\', mod_ctrl);
    case 0x1D: return typed(']', mod_ctrl);
    case 0x1E: return typed('6', mod_ctrl);  // Ctrl-^
    case 0x1F: return typed('-', mod_ctrl);  // Ctrl-_
    default: break;
  }
  if (b >= 0x01 && b <= 0x1A) return typed(static_cast<char>('a' + b - 1), mod_ctrl);
  if (b >= 0x20 && b < 0x7F) return typed(static_cast<char>(b));
  return std::nullopt;
}

// The modifier parameter of xterm's sequences: 1 + shift 1, alt 2, ctrl 4, meta 8.
unsigned modifiers_of(int parameter) {
  if (parameter < 2) return mod_none;
  const int bits = parameter - 1;
  unsigned m = mod_none;
  if (bits & 1) m |= mod_shift;
  if (bits & (2 | 8)) m |= mod_alt;
  if (bits & 4) m |= mod_ctrl;
  return m;
}

std::optional<std::uint8_t> letter_key(char final) {
  switch (final) {
    case 'A': return scan::up;
    case 'B': return scan::down;
    case 'C': return scan::right;
    case 'D': return scan::left;
    case 'H': return scan::home;
    case 'F': return scan::end;
    case 'P': return scan::f1;
    case 'Q': return static_cast<std::uint8_t>(scan::f1 + 1);
    case 'R': return static_cast<std::uint8_t>(scan::f1 + 2);
    case 'S': return static_cast<std::uint8_t>(scan::f1 + 3);
    default: return std::nullopt;
  }
}

// The number before '~' in the VT220 style of editing and function keys.
std::optional<std::uint8_t> tilde_key(int n) {
  switch (n) {
    case 1:
    case 7: return scan::home;
    case 2: return scan::ins;
    case 3: return scan::del;
    case 4:
    case 8: return scan::end;
    case 5: return scan::pgup;
    case 6: return scan::pgdn;
    case 23: return scan::f11;
    case 24: return scan::f12;
    default: break;
  }
  if (n >= 11 && n <= 15) return static_cast<std::uint8_t>(scan::f1 + n - 11);
  if (n >= 17 && n <= 21) return static_cast<std::uint8_t>(scan::f1 + 5 + n - 17);
  return std::nullopt;
}

std::vector<int> parameters(std::string_view text) {
  std::vector<int> out;
  int value = 0;
  bool sub = false;  // after ':' until the next ';' (sub-parameters are not used)
  for (char c : text) {
    if (c == ';') {
      out.push_back(value);
      value = 0;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub && value < 100000) {
      value = value * 10 + (c - '0');
    }
  }
  out.push_back(value);
  return out;
}

// ESC [ params final.
std::optional<Press> csi_press(std::string_view params, char final) {
  const std::vector<int> p = parameters(params);
  const int first = p[0];
  const unsigned mods = p.size() > 1 ? modifiers_of(p[1]) : mod_none;
  if (auto key = letter_key(final)) return Press{*key, mods};
  switch (final) {
    case 'Z': return Press{scan::tab, mod_shift | mods};
    // rxvt: Shift with the arrows
    case 'a': return Press{scan::up, mod_shift};
    case 'b': return Press{scan::down, mod_shift};
    case 'c': return Press{scan::right, mod_shift};
    case 'd': return Press{scan::left, mod_shift};
    case 'u': {  // a character with modifiers, CSI code ; mods u
      auto press = byte_press(static_cast<unsigned char>(first < 0x80 ? first : 0));
      if (!press) return std::nullopt;
      return Press{press->scan, press->modifiers | mods};
    }
    case '~':
    case '^':
    case '$':
    case '@': {
      if (first == 27 && p.size() > 2) {  // xterm's modifyOtherKeys: CSI 27 ; mods ; code ~
        auto press = byte_press(static_cast<unsigned char>(p[2] < 0x80 ? p[2] : 0));
        if (!press) return std::nullopt;
        return Press{press->scan, press->modifiers | mods};
      }
      auto key = tilde_key(first);
      if (!key) return std::nullopt;
      unsigned m = mods;  // rxvt marks the modifiers in the final byte
      if (final == '^' || final == '@') m |= mod_ctrl;
      if (final == '$' || final == '@') m |= mod_shift;
      return Press{*key, m};
    }
    default: return std::nullopt;
  }
}

// ESC O [modifier] final.
std::optional<Press> ss3_press(std::string_view params, char final) {
  const unsigned mods = params.empty() ? mod_none : modifiers_of(parameters(params).back());
  if (final == 'M') return Press{scan::enter, mods};
  if (auto key = letter_key(final)) return Press{*key, mods};
  return std::nullopt;
}

void emit(std::vector<Key>& keys, std::optional<Press> press, unsigned extra = mod_none) {
  if (!press) return;
  if (auto key = pc_key(press->scan, press->modifiers | extra)) keys.push_back(*key);
}

// The length of the UTF-8 sequence that starts with `lead`, 0 when it is no lead byte.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::vector<Key> KeyDecoder::feed(std::string_view bytes) {
  held_.append(bytes);
  std::vector<Key> keys;
  while (!held_.empty()) {
    const std::size_t used = decode_one(keys, false);
    if (used == 0) break;
    held_.erase(0, used);
  }
  return keys;
}

std::vector<Key> KeyDecoder::timeout() {
  std::vector<Key> keys;
  while (!held_.empty()) held_.erase(0, decode_one(keys, true));
  return keys;
}

std::size_t KeyDecoder::decode_one(std::vector<Key>& keys, bool at_end) {
  const std::string_view s = held_;
  const auto b = static_cast<unsigned char>(s[0]);
  if (b >= 0x80) {
    const std::size_t length = utf8_length(b);
    if (length == 0) return 1;  // a stray byte: nothing typed it
    if (s.size() < length) return at_end ? s.size() : 0;
    char32_t u = b & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if ((c & 0xC0) != 0x80) return i;  // broken sequence: drop what came so far
      u = (u << 6) | (c & 0x3F);
    }
    // A character of the national keyboards: the code page character, as
    // the BIOS gives one typed with Alt and the keypad.
    if (auto c = unicode_to_cp437(u); c && *c >= 0x80) keys.push_back(Key{*c, 0});
    return length;
  }
  if (b != esc) {
    emit(keys, byte_press(b));
    return 1;
  }
  if (s.size() == 1) {
    if (!at_end) return 0;
    emit(keys, byte_press(esc));
    return 1;
  }
  const char introducer = s[1];
  if (introducer == '[' || introducer == 'O') {
    if (s.size() == 2) {
      if (!at_end) return 0;
      emit(keys, byte_press(static_cast<unsigned char>(introducer)), mod_alt);
      return 2;
    }
    std::size_t i = 2;
    if (introducer == '[' && s[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
      if (s.size() < 4) return at_end ? s.size() : 0;
      if (s[3] >= 'A' && s[3] <= 'E') emit(keys, Press{static_cast<std::uint8_t>(scan::f1 + (s[3] - 'A')), mod_none});
      return 4;
    }
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    if (i == s.size()) return at_end ? s.size() : 0;
    const auto final = static_cast<unsigned char>(s[i]);
    if (final < 0x20 || final == 0x7F) return i;  // not a sequence after all: drop its start
    const std::string_view params = s.substr(2, i - 2);
    emit(keys,
         introducer == '[' ? csi_press(params, static_cast<char>(final)) : ss3_press(params, static_cast<char>(final)));
    return i + 1;
  }
  if (introducer == static_cast<char>(esc)) {  // Esc pressed twice, or Esc before a sequence
    emit(keys, byte_press(esc));
    return 1;
  }
  // Esc before a key: the terminal's way of sending Alt with it.
  if (static_cast<unsigned char>(introducer) >= 0x80) {
    emit(keys, byte_press(esc));
    return 1;
  }
  emit(keys, byte_press(static_cast<unsigned char>(introducer)), mod_alt);
  return 2;
}

}  // namespace kitpc
