/*
 * Queues key presses and translates between scan codes, characters, script names and the
 * {character, scan} pairs a program reads. The two readers of the queue share one pending half:
 * next_code hands out an extended key over two calls, and next_key finishes it if called in
 * between. On the translation side pc_key looks up the constant tables by scan code and modifiers.
 * key_from_name reduces a name to those two and asks pc_key, going through stroke_for_char for
 * single characters. key_name inverts that by trying names, so a change in the tables reaches both
 * directions.
 */
#include "keyboard/keyboard.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace kitpc {

// Gives a pending scan code before touching the queue, so the two halves of an extended key stay
// together. Up, {0, 0x48}, comes out as 0 and then 0x48; 'a', {0x61, 0x1E}, comes out as 0x61
// alone and its scan code is dropped.
std::optional<int> Keyboard::next_code() {
  if (second_code_) {
    int code = *second_code_;
    second_code_.reset();
    return code;
  }
  if (queue_.empty()) return std::nullopt;
  Key key = queue_.front();
  // The whole key leaves the queue with its first half, so between the two calls only second_code_
  // still holds it.
  queue_.pop_front();
  if (key.ch == 0) second_code_ = key.scan;
  return key.ch;
}

std::optional<Key> Keyboard::next_key() {
  if (second_code_) {  // half an extended key already read: give the rest
    // second_code_ is set only for a key whose character is 0, so the rebuilt key equals the one
    // that was pressed.
    Key key{0, *second_code_};
    second_code_.reset();
    return key;
  }
  if (queue_.empty()) return std::nullopt;
  Key key = queue_.front();
  queue_.pop_front();
  return key;
}

namespace {

// Works as a marker because no ctrl_ch in the table is 0xFF; 0 is not free for this, since Ctrl-2
// really gives {0x00, 0x03}.
constexpr std::uint8_t none = 0xFF;  // no code for this combination

// A key of the main block: what it types alone, with Shift and with Ctrl, and
// the scan code of its Alt form (0 when Alt gives nothing).
struct TypingKey {
  std::uint8_t scan;
  char normal, shifted;
  std::uint8_t ctrl_ch;  // `none` when Ctrl gives nothing; 0 for an extended code
  std::uint8_t ctrl_scan;
  // In the digit row this is the scan code plus 0x76 (the 1 key: 0x02 gives 0x78); the letters
  // repeat their own scan code. Space has 0, so Alt-Space gives no key.
  std::uint8_t alt_scan;
};

// clang-format off
constexpr std::array<TypingKey, 48> typing_keys = {{
    {0x02, '1', '!', none, 0, 0x78},       {0x03, '2', '@', 0x00, 0x03, 0x79},
    {0x04, '3', '#', none, 0, 0x7A},       {0x05, '4', '$', none, 0, 0x7B},
    {0x06, '5', '%', none, 0, 0x7C},       {0x07, '6', '^', 0x1E, 0x07, 0x7D},
    {0x08, '7', '&', none, 0, 0x7E},       {0x09, '8', '*', none, 0, 0x7F},
    {0x0A, '9', '(', none, 0, 0x80},       {0x0B, '0', ')', none, 0, 0x81},
    {0x0C, '-', '_', 0x1F, 0x0C, 0x82},    {0x0D, '=', '+', none, 0, 0x83},
    {0x10, 'q', 'Q', 0x11, 0x10, 0x10},    {0x11, 'w', 'W', 0x17, 0x11, 0x11},
    {0x12, 'e', 'E', 0x05, 0x12, 0x12},    {0x13, 'r', 'R', 0x12, 0x13, 0x13},
    {0x14, 't', 'T', 0x14, 0x14, 0x14},    {0x15, 'y', 'Y', 0x19, 0x15, 0x15},
    {0x16, 'u', 'U', 0x15, 0x16, 0x16},    {0x17, 'i', 'I', 0x09, 0x17, 0x17},
    {0x18, 'o', 'O', 0x0F, 0x18, 0x18},    {0x19, 'p', 'P', 0x10, 0x19, 0x19},
    {0x1A, '[', '{', 0x1B, 0x1A, 0x1A},    {0x1B, ']', '}', 0x1D, 0x1B, 0x1B},
    {0x1E, 'a', 'A', 0x01, 0x1E, 0x1E},    {0x1F, 's', 'S', 0x13, 0x1F, 0x1F},
    {0x20, 'd', 'D', 0x04, 0x20, 0x20},    {0x21, 'f', 'F', 0x06, 0x21, 0x21},
    {0x22, 'g', 'G', 0x07, 0x22, 0x22},    {0x23, 'h', 'H', 0x08, 0x23, 0x23},
    {0x24, 'j', 'J', 0x0A, 0x24, 0x24},    {0x25, 'k', 'K', 0x0B, 0x25, 0x25},
    {0x26, 'l', 'L', 0x0C, 0x26, 0x26},    {0x27, ';', ':', none, 0, 0x27},
    {0x28, '\'', '"', none, 0, 0x28},      {0x29, '`', '~', none, 0, 0x29},
    {0x2B, '\\', '|', 0x1C, 0x2B, 0x2B},   {0x2C, 'z', 'Z', 0x1A, 0x2C, 0x2C},
    {0x2D, 'x', 'X', 0x18, 0x2D, 0x2D},    {0x2E, 'c', 'C', 0x03, 0x2E, 0x2E},
    {0x2F, 'v', 'V', 0x16, 0x2F, 0x2F},    {0x30, 'b', 'B', 0x02, 0x30, 0x30},
    {0x31, 'n', 'N', 0x0E, 0x31, 0x31},    {0x32, 'm', 'M', 0x0D, 0x32, 0x32},
    {0x33, ',', '<', none, 0, 0x33},       {0x34, '.', '>', none, 0, 0x34},
    {0x35, '/', '?', none, 0, 0x35},       {0x39, ' ', ' ', 0x20, 0x39, 0x00},
}};
// clang-format on

// Keys that give codes of their own in each of the four forms:
// {character, scan} alone, with Shift, with Ctrl, with Alt.
struct ControlKey {
  std::uint8_t scan;
  // A character of 0 makes that form an extended key: Tab alone is {0x09, 0x0F}, but Shift-Tab is
  // {0x00, 0x0F}.
  Key normal, shifted, ctrl, alt;
};

// Every row fills all four forms, so pc_key can return one without checking for a gap. The moving
// keys share their scan codes with keypad_keys, which pc_key therefore has to try first when
// NumLock counts.
constexpr std::array<ControlKey, 17> control_keys = {{
    {0x01, {0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, {0x00, 0x01}},  // Esc
    {0x0E, {0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, {0x00, 0x0E}},  // Backspace
    {0x0F, {0x09, 0x0F}, {0x00, 0x0F}, {0x00, 0x94}, {0x00, 0xA5}},  // Tab
    {0x1C, {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0x00, 0x1C}},  // Enter
    {0x47, {0x00, 0x47}, {0x00, 0x47}, {0x00, 0x77}, {0x00, 0x97}},  // Home
    {0x48, {0x00, 0x48}, {0x00, 0x48}, {0x00, 0x8D}, {0x00, 0x98}},  // Up
    {0x49, {0x00, 0x49}, {0x00, 0x49}, {0x00, 0x84}, {0x00, 0x99}},  // PgUp
    {0x4B, {0x00, 0x4B}, {0x00, 0x4B}, {0x00, 0x73}, {0x00, 0x9B}},  // Left
    {0x4D, {0x00, 0x4D}, {0x00, 0x4D}, {0x00, 0x74}, {0x00, 0x9D}},  // Right
    {0x4F, {0x00, 0x4F}, {0x00, 0x4F}, {0x00, 0x75}, {0x00, 0x9F}},  // End
    {0x50, {0x00, 0x50}, {0x00, 0x50}, {0x00, 0x91}, {0x00, 0xA0}},  // Down
    {0x51, {0x00, 0x51}, {0x00, 0x51}, {0x00, 0x76}, {0x00, 0xA1}},  // PgDn
    {0x52, {0x00, 0x52}, {0x00, 0x52}, {0x00, 0x92}, {0x00, 0xA2}},  // Ins
    {0x53, {0x00, 0x53}, {0x00, 0x53}, {0x00, 0x93}, {0x00, 0xA3}},  // Del
    {0x37, {0x2A, 0x37}, {0x2A, 0x37}, {0x00, 0x96}, {0x00, 0x37}},  // keypad *
    {0x4A, {0x2D, 0x4A}, {0x2D, 0x4A}, {0x00, 0x8E}, {0x00, 0x4A}},  // keypad -
    {0x4E, {0x2B, 0x4E}, {0x2B, 0x4E}, {0x00, 0x90}, {0x00, 0x4E}},  // keypad +
}};

// The keypad keys that type a digit or the point with NumLock on; the
// middle one (5) moves nothing without it.
struct KeypadKey {
  // Stays in the resulting key: a 7 typed on the keypad is {'7', 0x47}, while the main block gives
  // {'7', 0x08}.
  std::uint8_t scan;
  char typed;
};

// clang-format off
constexpr std::array<KeypadKey, 11> keypad_keys = {{
    {0x47, '7'}, {0x48, '8'}, {0x49, '9'}, {0x4B, '4'}, {0x4C, '5'}, {0x4D, '6'},
    {0x4F, '1'}, {0x50, '2'}, {0x51, '3'}, {0x52, '0'}, {0x53, '.'},
}};
// clang-format on
constexpr std::uint8_t keypad_5 = 0x4C;

struct NamedKey {
  std::string_view name;
  std::uint8_t scan;
};

// Names match exactly, case included. key_name builds its list from this table too, so a name
// added here works in both directions. F12 is not here; both functions handle it by hand.
constexpr std::array<NamedKey, 26> named_keys = {{
    {"Esc", scan::esc},     {"Enter", scan::enter}, {"Tab", scan::tab},   {"Backspace", scan::backspace},
    {"Space", scan::space}, {"Up", scan::up},       {"Down", scan::down}, {"Left", scan::left},
    {"Right", scan::right}, {"Home", scan::home},   {"End", scan::end},   {"PgUp", scan::pgup},
    {"PgDn", scan::pgdn},   {"Ins", scan::ins},     {"Del", scan::del},   {"F1", 0x3B},
    {"F2", 0x3C},           {"F3", 0x3D},           {"F4", 0x3E},         {"F5", 0x3F},
    {"F6", 0x40},           {"F7", 0x41},           {"F8", 0x42},         {"F9", 0x43},
    {"F10", 0x44},          {"F11", scan::f11},
}};

}  // namespace

// Alt wins over Ctrl, and Ctrl over Shift, in every table: Ctrl-Alt-K gives the Alt code {0,
// 0x25}. The scan code picks the table, and the main block is tried first.
std::optional<Key> pc_key(std::uint8_t scan_code, unsigned modifiers) {
  const bool shift = modifiers & mod_shift, ctrl = modifiers & mod_ctrl, alt = modifiers & mod_alt;
  for (const TypingKey& k : typing_keys) {
    if (k.scan != scan_code) continue;
    if (alt) {
      if (k.alt_scan == 0) return std::nullopt;
      return Key{0, k.alt_scan};
    }
    if (ctrl) {
      if (k.ctrl_ch == none) return std::nullopt;
      return Key{k.ctrl_ch, k.ctrl_scan};
    }
    return Key{static_cast<std::uint8_t>(shift ? k.shifted : k.normal), k.scan};
  }
  // Any other modifier cancels NumLock here, so Shift with scan code 0x47 falls through to
  // control_keys and gives Home, not '7'.
  if ((modifiers & mod_numlock) && !shift && !ctrl && !alt) {
    for (const KeypadKey& k : keypad_keys)
      if (k.scan == scan_code) return Key{static_cast<std::uint8_t>(k.typed), k.scan};
  }
  // Has no row in control_keys; without NumLock it gives a code only with Ctrl, and none once Alt
  // is held too.
  if (scan_code == keypad_5) return ctrl && !alt ? std::optional<Key>(Key{0x00, 0x8F}) : std::nullopt;
  for (const ControlKey& k : control_keys) {
    if (k.scan != scan_code) continue;
    return alt ? k.alt : ctrl ? k.ctrl : shift ? k.shifted : k.normal;
  }
  if (scan_code >= scan::f1 && scan_code <= scan::f10) {
    // F1 to F10 have consecutive scan codes and consecutive results in each form, so one base per
    // form is enough. Alt-F3: 0x3D - 0x3B = 2, and 0x68 + 2 = 0x6A.
    const int n = scan_code - scan::f1;
    return Key{0, static_cast<std::uint8_t>((alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B) + n)};
  }
  if (scan_code == scan::f11 || scan_code == scan::f12) {
    // F11 and F12 lie apart from the first ten and even alone do not report their own scan code.
    // Shift-F12 is 0x87 + 1 = 0x88.
    const int n = scan_code == scan::f12 ? 1 : 0;
    return Key{0, static_cast<std::uint8_t>((alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85) + n)};
  }
  return std::nullopt;
}

// Searches the main block only, so '+' is Shift with the key at 0x0D, never the grey keypad key.
// Control characters other than the four below give nothing.
std::optional<KeyStroke> stroke_for_char(char c) {
  for (const TypingKey& k : typing_keys) {
    // Tested before the shifted form, so a blank, which is the same in both, needs no Shift.
    if (k.normal == c) return KeyStroke{k.scan, false};
    if (k.shifted == c) return KeyStroke{k.scan, true};
  }
  if (c == '\t') return KeyStroke{scan::tab, false};
  if (c == '\r' || c == '\n') return KeyStroke{scan::enter, false};
  if (c == 0x1B) return KeyStroke{scan::esc, false};
  if (c == '\b') return KeyStroke{scan::backspace, false};
  return std::nullopt;
}

std::optional<Key> key_from_name(std::string_view name) {
  unsigned modifiers = mod_none;
  for (;;) {
    // The length must exceed the prefix, so that something is left to name a key: "Ctrl--" is Ctrl
    // with '-', while "Ctrl-" alone is not stripped and matches no name. Prefixes may come in any
    // order.
    if (name.size() > 5 && name.substr(0, 5) == "Ctrl-") {
      modifiers |= mod_ctrl;
      name.remove_prefix(5);
    } else if (name.size() > 4 && name.substr(0, 4) == "Alt-") {
      modifiers |= mod_alt;
      name.remove_prefix(4);
    } else if (name.size() > 6 && name.substr(0, 6) == "Shift-") {
      modifiers |= mod_shift;
      name.remove_prefix(6);
    } else {
      break;
    }
  }
  if (name.empty()) return std::nullopt;
  if (name.size() == 1) {
    char c = name[0];
    // Ctrl-K and Alt-X name the key, not a capital letter.
    if (modifiers & (mod_ctrl | mod_alt)) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto stroke = stroke_for_char(c);
    if (!stroke) return std::nullopt;
    // Shift counts if either the prefix or the character asks for it: "L", "Shift-l" and "Shift-L"
    // all give {'L', 0x26}.
    return pc_key(stroke->scan, modifiers | (stroke->shift ? mod_shift : mod_none));
  }
  if (name == "F12") return pc_key(scan::f12, modifiers);
  for (const NamedKey& k : named_keys)
    if (k.name == name) return pc_key(k.scan, modifiers);
  return std::nullopt;
}

// Looks the key up in a list built once, at the first call, by running key_from_name over every
// prefix and base. Several names can give one key; the first in the list wins.
std::optional<std::string> key_name(Key key) {
  // The plainest name first: a character alone, then a named key, then
  // with modifiers (so 'L' is "L", not "Shift-l").
  static const std::vector<std::pair<Key, std::string>> names = [] {
    std::vector<std::pair<Key, std::string>> all;
    std::vector<std::string> bases;
    // Starts after the blank, which is therefore called "Space". Capitals precede small letters,
    // so {0x0B, 0x25} is named "Ctrl-K", not "Ctrl-k".
    for (char c = '!'; c <= '~'; ++c) bases.emplace_back(1, c);
    bases.emplace_back("F12");
    for (const NamedKey& k : named_keys) bases.emplace_back(k.name);
    // The prefix loop must stay the outer one: it puts every bare name ahead of the prefixed ones.
    // Shift-Esc gives the same key as Esc, and so is named "Esc".
    for (const char* prefix : {"", "Shift-", "Ctrl-", "Alt-", "Ctrl-Shift-", "Alt-Shift-", "Ctrl-Alt-"})
      for (const std::string& base : bases)
        if (const std::optional<Key> k = key_from_name(prefix + base)) all.emplace_back(*k, prefix + base);
    return all;
  }();
  for (const auto& [k, name] : names)
    if (k == key) return name;
  return std::nullopt;
}

}  // namespace kitpc
