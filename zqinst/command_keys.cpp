// The command-key block, its working entries and the rules on sequences.
// The editor's screen is in command_key_editor.cpp.
#include "command_keys.h"

#include <algorithm>
#include <initializer_list>

namespace zq {

namespace {

// clang-format off
constexpr std::array<std::string_view, command_count> command_names = {
    "New Line", "Cursor Left", "Cursor Right", "Word Left", "Word Right", "Cursor Up", "Cursor Down",
    "Scroll Up", "Scroll Down", "Page Up", "Page Down", "Left of Line", "Right of Line", "Top of Screen",
    "Bottom of Screen", "Top of File", "Bottom of File", "", "", "", "",
    "Move to Block Begin", "Move to Block End", "Move to Previous Pos", "Move to Marker 0", "Move to Marker 1",
    "Move to Marker 2", "Move to Marker 3", "Toggle Insert", "Insert Line", "Delete Line",
    "Delete to End of Line", "Delete Word", "Delete Char", "Delete Char Left", "Set Block Begin",
    "Set Block End", "Mark Word", "Hide Block", "Set Marker 0", "Set Marker 1", "Set Marker 2", "Set Marker 3",
    "Copy Block", "Move Block", "Delete Block", "Read Block", "Write Block", "", "Print Block", "Exit Editor",
    "Tab", "Toggle Autoindent", "Toggle Tabs", "", "", "", "", "Restore Line", "Find String",
    "Find and Replace", "Search Again", "Insert Control Char", "Save file", "Match pair",
    "Match pair backward", "Language Help", "Toggle optimal fill", "Toggle unindent", "Block indent",
    "Block unindent",
};
// clang-format on

// Key names by scan code; the gaps are "?".
struct NamedKey {
  std::uint8_t scan_code;
  std::string_view name;
};
// clang-format off
constexpr NamedKey named_keys[] = {
    {1, "Alt["},       {3, "Ctrl2"},       {14, "AltBks"},    {15, "ShiftTab"},  {16, "AltQ"},
    {17, "AltW"},      {18, "AltE"},       {19, "AltR"},      {20, "AltT"},      {21, "AltY"},
    {22, "AltU"},      {23, "AltI"},       {24, "AltO"},      {25, "AltP"},      {26, "Alt["},
    {28, "AltEnter"},  {30, "AltA"},       {31, "AltS"},      {32, "AltD"},      {33, "AltF"},
    {34, "AltG"},      {35, "AltH"},       {36, "AltJ"},      {37, "AltK"},      {38, "AltL"},
    {39, "Alt;"},      {40, "Alt'"},       {41, "Alt`"},      {44, "AltZ"},      {45, "AltX"},
    {46, "AltC"},      {47, "AltV"},       {48, "AltB"},      {49, "AltN"},      {50, "AltM"},
    {51, "Alt,"},      {52, "Alt."},       {59, "F1"},        {60, "F2"},        {61, "F3"},
    {62, "F4"},        {63, "F5"},         {64, "F6"},        {65, "F7"},        {66, "F8"},
    {67, "F9"},        {68, "F10"},        {71, "Home"},      {72, "Up"},        {73, "PgUp"},
    {74, "AltMin"},    {75, "Lft"},        {76, "Ctr"},       {77, "Rgt"},       {78, "AltPls"},
    {79, "End"},       {80, "Dn"},         {81, "PgDn"},      {82, "Ins"},       {83, "Del"},
    {84, "ShiftF1"},   {85, "ShiftF2"},    {86, "ShiftF3"},   {87, "ShiftF4"},   {88, "ShiftF5"},
    {89, "ShiftF6"},   {90, "ShiftF7"},    {91, "ShiftF8"},   {92, "ShiftF9"},   {93, "ShiftF10"},
    {94, "CtrlF1"},    {95, "CtrlF2"},     {96, "CtrlF3"},    {97, "CtrlF4"},    {98, "CtrlF5"},
    {99, "CtrlF6"},    {100, "CtrlF7"},    {101, "CtrlF8"},   {102, "CtrlF9"},   {103, "CtrlF10"},
    {104, "AltF1"},    {105, "AltF2"},     {106, "AltF3"},    {107, "AltF4"},    {108, "AltF5"},
    {109, "AltF6"},    {110, "AltF7"},     {111, "AltF8"},    {112, "AltF9"},    {113, "AltF10"},
    {114, "CtrlPrt"},  {115, "CtrlLft"},   {116, "CtrlRgt"},  {117, "CtrlEnd"},  {118, "CtrlPgDn"},
    {119, "CtrlHome"}, {120, "Alt1"},      {121, "Alt2"},     {122, "Alt3"},     {123, "Alt4"},
    {124, "Alt5"},     {125, "Alt6"},      {126, "Alt7"},     {127, "Alt8"},     {128, "Alt9"},
    {129, "Alt0"},     {130, "Alt-"},      {131, "Alt="},     {132, "CtrlPgUp"}, {133, "F11"},
    {134, "F12"},      {135, "ShiftF11"},  {136, "ShiftF12"}, {137, "CtrlF11"},  {138, "CtrlF12"},
    {139, "AltF11"},   {140, "AltF12"},    {141, "CtrlUp"},   {142, "CtrlMin"},  {143, "CtrlCtr"},
    {144, "CtrlPls"},  {145, "CtrlDn"},    {146, "CtrlIns"},  {147, "CtrlDel"},  {148, "CtrlTab"},
    {151, "AltHome"},  {152, "AltUp"},     {153, "AltPgUp"},  {155, "AltLft"},   {156, "AltCtr"},
    {157, "AltRgt"},   {159, "AltEnd"},    {160, "AltDn"},    {161, "AltPgDn"},  {162, "AltIns"},
    {163, "AltDel"},   {165, "AltTab"},    {177, "Ctrl="},    {178, "Ctrl'"},    {179, "Ctrl`"},
    {180, "Ctrl,"},    {181, "Ctrl/"},     {184, "Ctrl0"},    {185, "Ctrl1"},    {186, "Ctrl;"},
    {187, "Ctrl3"},    {188, "Ctrl4"},     {189, "Ctrl5"},    {190, "Ctrl."},    {191, "Ctrl7"},
    {192, "Ctrl8"},    {193, "Ctrl9"},
};
// clang-format on

constexpr std::uint8_t ctrl(char letter) { return static_cast<std::uint8_t>(letter - '@'); }
constexpr std::uint8_t ext = 0;  // an extended key's first byte

// Keys are given as they are stored, an extended key as 0 and its scan code: {3, {ext, 115}} binds
// slot 3, "Word Left", to CtrlLft.
struct FactoryBinding {
  std::uint8_t slot;
  std::initializer_list<std::uint8_t> keys;
};

// The secondary list's PC keys (verbatim but for the last three, which are
// WordStar-like) and the primary list's WordStar keys.
// clang-format off
constexpr FactoryBinding factory_secondary_verbatim[] = {
    {0, {ctrl('M')}},       {1, {ext, 75}},   {2, {ext, 77}},   {3, {ext, 115}},  {4, {ext, 116}},
    {5, {ext, 72}},         {6, {ext, 80}},   {9, {ext, 73}},   {10, {ext, 81}},  {11, {ext, 71}},
    {12, {ext, 79}},        {13, {ext, 119}}, {14, {ext, 117}}, {15, {ext, 132}}, {16, {ext, 118}},
    {28, {ext, 82}},        {33, {ext, 83}},  {34, {ctrl('H')}},
};
// clang-format on
constexpr FactoryBinding factory_secondary_wordstar[] = {
    {50, {ctrl('K'), ctrl('Q')}},
    {52, {ctrl('Q'), ctrl('I')}},
    {53, {ctrl('Q'), ctrl('T')}},
};
// The bytes already have the form transform_key gives in WordStar-like mode: ctrl('S') is 19, and
// digits lie below 'A' and stay as they are. Slots without a line here, 17 to 20, 48 and 54 to 57,
// are the ones with empty names and are packed as unbound.
constexpr FactoryBinding factory_primary[] = {
    {0, {ctrl('M')}},
    {1, {ctrl('S')}},
    {2, {ctrl('D')}},
    {3, {ctrl('A')}},
    {4, {ctrl('F')}},
    {5, {ctrl('E')}},
    {6, {ctrl('X')}},
    {7, {ctrl('W')}},
    {8, {ctrl('Z')}},
    {9, {ctrl('R')}},
    {10, {ctrl('C')}},
    {11, {ctrl('Q'), ctrl('S')}},
    {12, {ctrl('Q'), ctrl('D')}},
    {13, {ctrl('Q'), ctrl('E')}},
    {14, {ctrl('Q'), ctrl('X')}},
    {15, {ctrl('Q'), ctrl('R')}},
    {16, {ctrl('Q'), ctrl('C')}},
    {21, {ctrl('Q'), ctrl('B')}},
    {22, {ctrl('Q'), ctrl('K')}},
    {23, {ctrl('Q'), ctrl('P')}},
    {24, {ctrl('Q'), '0'}},
    {25, {ctrl('Q'), '1'}},
    {26, {ctrl('Q'), '2'}},
    {27, {ctrl('Q'), '3'}},
    {28, {ctrl('V')}},
    {29, {ctrl('N')}},
    {30, {ctrl('Y')}},
    {31, {ctrl('Q'), ctrl('Y')}},
    {32, {ctrl('T')}},
    {33, {ctrl('G')}},
    {34, {127}},
    {35, {ctrl('K'), ctrl('B')}},
    {36, {ctrl('K'), ctrl('K')}},
    {37, {ctrl('K'), ctrl('T')}},
    {38, {ctrl('K'), ctrl('H')}},
    {39, {ctrl('K'), '0'}},
    {40, {ctrl('K'), '1'}},
    {41, {ctrl('K'), '2'}},
    {42, {ctrl('K'), '3'}},
    {43, {ctrl('K'), ctrl('C')}},
    {44, {ctrl('K'), ctrl('V')}},
    {45, {ctrl('K'), ctrl('Y')}},
    {46, {ctrl('K'), ctrl('R')}},
    {47, {ctrl('K'), ctrl('W')}},
    {49, {ctrl('K'), ctrl('P')}},
    {50, {ctrl('K'), ctrl('D')}},
    {51, {ctrl('I')}},
    {52, {ctrl('O'), ctrl('I')}},
    {53, {ctrl('O'), ctrl('T')}},
    {58, {ctrl('Q'), ctrl('L')}},
    {59, {ctrl('Q'), ctrl('F')}},
    {60, {ctrl('Q'), ctrl('A')}},
    {61, {ctrl('L')}},
    {62, {ctrl('P')}},
    {63, {ctrl('K'), ctrl('S')}},
    {64, {ctrl('Q'), 27}},
    {65, {ctrl('Q'), 29}},
    {66, {ext, 94}},
    {67, {ctrl('O'), ctrl('F')}},
    {68, {ctrl('O'), ctrl('U')}},
    {69, {ctrl('K'), ctrl('I')}},
    {70, {ctrl('K'), ctrl('U')}},
};

// The mode takes the top two bits of an entry's header byte and the length the low six, so a
// WordStar-like sequence of two bytes gets the header 0xC2.
constexpr std::uint8_t mode_bits(KeyMode mode) { return mode == verbatim ? 0x00 : mode == ignore_case ? 0x40 : 0xC0; }
constexpr KeyMode mode_of_header(std::uint8_t header) {
  // The larger bound has to be tested first. Headers from 0x80 to 0xBF read as "Ignore case" too
  // and are written back with 0x40.
  return header >= 0xC0 ? wordstar_like : header >= 0x40 ? ignore_case : verbatim;
}
// An unbound entry is stored as length 1 and this byte, for example C1 FF in WordStar-like mode. A
// real one-byte sequence of 0xFF would read back as empty; the editor does not produce one, as it
// refuses such a first character.
constexpr std::uint8_t empty_marker = 0xFF;

// Packs one list into `out`, zero-filled behind the last sequence (the
// caller has checked that it fits).
void pack_list(const CommandList& list, std::span<std::uint8_t, packed_list_limit> out) {
  std::fill(out.begin(), out.end(), 0);
  std::size_t at = 0;
  auto put = [&](std::uint8_t byte) { out[at++] = byte; };
  // Entries carry no slot number: their position is the slot. Unbound commands must therefore be
  // written too, or the later ones would shift.
  for (const CommandEntry& entry : list) {
    if (entry.sequence.length == 0) {
      put(static_cast<std::uint8_t>(mode_bits(entry.mode) | 1));
      put(empty_marker);
      continue;
    }
    // Ctrl-K Ctrl-B in WordStar-like mode becomes C2 0B 02. A length above 63 would spill into the
    // mode bits.
    put(static_cast<std::uint8_t>(mode_bits(entry.mode) | entry.sequence.length));
    for (int i = 0; i < entry.sequence.length; ++i) put(entry.sequence.bytes[i]);
  }
}

// Reads a packed list. A damaged one (a length past six or past the list's
// end) is read as far as it goes: a sequence keeps its first six bytes and
// the entries after the list's end are empty.
CommandList unpack_list(std::span<const std::uint8_t, packed_list_limit> packed) {
  CommandList list{};
  std::size_t at = 0;
  for (CommandEntry& entry : list) {
    // Nothing is left to read; this entry and the ones after it keep their empty start value.
    if (at >= packed.size()) break;
    const std::uint8_t header = packed[at++];
    entry.mode = mode_of_header(header);
    const std::size_t count = header & 0x3F;
    // Limits the count to what the list still holds, so neither the copy nor the step to the next
    // header can go past its end.
    const std::size_t available = std::min(count, packed.size() - at);
    // An unbound entry keeps its mode and gets length 0. Testing available before packed[at]
    // matters, because at may already equal the list's size.
    if (!(count == 1 && available == 1 && packed[at] == empty_marker)) {
      entry.sequence.length = static_cast<std::uint8_t>(std::min<std::size_t>(available, sequence_capacity));
      std::copy_n(packed.begin() + static_cast<std::ptrdiff_t>(at), entry.sequence.length,
                  entry.sequence.bytes.begin());
    }
    // Steps over all the stored bytes, not just those kept: of a length of 8 six are copied but
    // eight skipped, so the next header is still found.
    at += available;
  }
  return list;
}

// Low byte first: 0x0123 is stored as 23 01.
void put_word(std::span<std::uint8_t, command_block_size> block, std::size_t at, std::uint16_t value) {
  block[at] = static_cast<std::uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Keys are appended to what the entry holds, so each entry must start empty and a slot may occur
// once per list; a second line for it would lengthen the sequence and replace the mode. The two
// secondary tables share no slot for that reason.
template <std::size_t N>
void bind(CommandList& list, const FactoryBinding (&bindings)[N], KeyMode mode) {
  for (const FactoryBinding& binding : bindings) {
    CommandEntry& entry = list[binding.slot];
    entry.mode = mode;
    for (std::uint8_t key : binding.keys) entry.sequence.bytes[entry.sequence.length++] = key;
  }
}

CommandBlock make_factory_block() {
  CommandLists lists{};
  bind(lists.secondary, factory_secondary_verbatim, verbatim);
  bind(lists.secondary, factory_secondary_wordstar, wordstar_like);
  bind(lists.primary, factory_primary, wordstar_like);
  CommandBlock block{};
  // The two capacity words are written here and nowhere else in this code; pack_command_block
  // fills in just the lists, so a block packed later keeps the words it had.
  put_word(block, 0, packed_list_limit);
  put_word(block, primary_capacity_offset, packed_list_limit);
  pack_command_block(lists, block);
  return block;
}

// The offset is a run-time value, but first<> gives the result a fixed size, which pack_list and
// unpack_list take as their bound. The offset must leave packed_list_limit bytes in the block.
std::span<std::uint8_t, packed_list_limit> list_bytes(std::span<std::uint8_t, command_block_size> block,
                                                      std::size_t offset) {
  return block.subspan(offset).first<packed_list_limit>();
}
std::span<const std::uint8_t, packed_list_limit> list_bytes(std::span<const std::uint8_t, command_block_size> block,
                                                            std::size_t offset) {
  return block.subspan(offset).first<packed_list_limit>();
}

// Whether the shorter of the two is where the longer begins.
bool one_begins_the_other(const KeySequence& a, const KeySequence& b) {
  // Equal sequences count as well, and an empty one begins everything, which is why check_list
  // passes over empty entries. Ctrl-K alone begins Ctrl-K Ctrl-B: after the first key it would be
  // unclear which command is meant.
  const int shorter = std::min(a.length, b.length);
  return std::equal(a.bytes.begin(), a.bytes.begin() + shorter, b.bytes.begin());
}

// Marks the clashing entries of one list. It expects the conflict flags to be cleared beforehand,
// since an entry already marked is not taken up again in the outer role.
bool check_list(CommandList& list) {
  bool found = false;
  // Relies on the modes being ordered from verbatim to WordStar-like. A pair is compared by the
  // rules of its higher mode, in the pass of its lower one: verbatim 0B 'b' normalised for a
  // WordStar-like partner is 0B 02 and so clashes with Ctrl-K Ctrl-B.
  for (int mode = verbatim; mode <= wordstar_like; ++mode) {
    for (CommandEntry& entry : list) {
      if (entry.mode != mode || entry.conflict || entry.sequence.length == 0) continue;
      for (CommandEntry& other : list) {
        // An entry of a lower mode has already been compared with this one in its own pass, with
        // the roles exchanged.
        if (&other == &entry || other.mode < mode || other.sequence.length == 0) continue;
        // The other sequence is used as it stands, because the editor accepts a sequence only in
        // the normalised form of its own mode.
        if (one_begins_the_other(other.sequence, normalised(entry.sequence, other.mode))) {
          entry.conflict = other.conflict = true;
          found = true;
        }
      }
    }
  }
  return found;
}

}  // namespace

const CommandBlock& factory_command_block() {
  // Built at the first call and kept, so the reference stays valid and separate calls for begin()
  // and end() refer to the same block.
  static const CommandBlock block = make_factory_block();
  return block;
}

std::string_view command_name(int slot) {
  return slot >= 0 && slot < command_count ? command_names[static_cast<std::size_t>(slot)] : std::string_view{};
}

std::string_view key_name(std::uint8_t scan_code) {
  // A linear search, so the table need not stay sorted by code; of two lines with one code the
  // first would win.
  const auto* found = std::find_if(std::begin(named_keys), std::end(named_keys),
                                   [&](const NamedKey& k) { return k.scan_code == scan_code; });
  return found == std::end(named_keys) ? std::string_view("?") : found->name;
}

std::string display_sequence(const KeySequence& sequence) {
  std::string shown;
  for (int i = 0; i < sequence.length; ++i) {
    const std::uint8_t byte = sequence.bytes[i];
    // The scan code is consumed together with its 0, otherwise 0, 59 would show as a null and ';'
    // instead of <F1>. A 0 with nothing behind it falls to the next branch.
    if (byte == 0 && i + 1 < sequence.length) {
      shown += "<" + std::string(key_name(sequence.bytes[++i])) + ">";
    } else if (byte == 0) {
      shown += "<Null>";
    } else if (byte <= 30) {
      shown += "<Ctrl";
      // Adding 64 gives the letter held with Ctrl: 11 becomes 'K', 27 becomes '['. Byte 31 would
      // come out as '_' and has its own branch.
      shown += static_cast<char>(byte + 64);
      shown += ">";
    } else if (byte == 31) {
      shown += "<Ctrl->";
    } else if (byte == 127) {
      shown += "<CtrlBkSp>";
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

std::uint8_t transform_key(std::uint8_t character, KeyMode mode) {
  if (mode == verbatim) return character;
  // Folding to upper case must come first, as the control step below starts from upper case: 'b'
  // goes 98, 66, 2. The range reaches past 'z', so '{' becomes '[' and then 27.
  if (character >= 'a' && character <= '~') character = static_cast<std::uint8_t>(character - 32);
  // Starting at 'A' and not at '@' keeps the result within 1 to 31; a 0 would be taken for the
  // start of an extended key.
  if (mode == wordstar_like && character >= 'A' && character <= '_')
    character = static_cast<std::uint8_t>(character - 64);
  return character;
}

KeySequence normalised(const KeySequence& sequence, KeyMode mode) {
  KeySequence result = sequence;
  for (int i = 0; i < result.length; ++i) {
    if (result.bytes[i] == 0) {
      // Scan codes overlap the letters: the 94 of CtrlF1 would turn into 30 in WordStar-like mode
      // and name a different key.
      ++i;  // the scan code stays
    } else if (i > 0) {
      result.bytes[i] = transform_key(result.bytes[i], mode);
    }
  }
  return result;
}

CommandLists unpack_command_block(std::span<const std::uint8_t, command_block_size> block) {
  return {unpack_list(list_bytes(block, primary_list_offset)), unpack_list(list_bytes(block, secondary_list_offset))};
}

std::size_t packed_size(const CommandList& list) {
  std::size_t size = 0;
  // Has to count exactly what pack_list writes: a header plus the keys, or plus the one marker
  // byte when unbound. Ctrl-K Ctrl-B takes 3 bytes, an empty entry 2.
  for (const CommandEntry& entry : list) size += 1 + std::max<std::size_t>(entry.sequence.length, 1);
  return size;
}

bool pack_command_block(const CommandLists& lists, std::span<std::uint8_t, command_block_size> block) {
  // Both lists are measured before either is written, so a false result leaves the block as it
  // was. Each has its own limit: room left in one does not help the other.
  if (packed_size(lists.primary) > packed_list_limit || packed_size(lists.secondary) > packed_list_limit) return false;
  pack_list(lists.secondary, list_bytes(block, secondary_list_offset));
  pack_list(lists.primary, list_bytes(block, primary_list_offset));
  return true;
}

bool check_conflicts(CommandLists& lists) {
  // Marks from an earlier check must go first; otherwise corrected entries would stay marked and
  // check_list would pass over them.
  for (CommandList* list : {&lists.primary, &lists.secondary})
    for (CommandEntry& entry : *list) entry.conflict = false;
  // The lists are checked apart, so a key may stand in both: the factory set binds New Line to
  // Ctrl-M in each. Two separate statements make sure the secondary list gets its marks even when
  // the primary one already has conflicts.
  const bool in_primary = check_list(lists.primary);
  const bool in_secondary = check_list(lists.secondary);
  return in_primary || in_secondary;
}

bool is_builtin_hot_key(std::span<const std::uint8_t, hot_key_block_size> hot_keys, const KeySequence& key) {
  std::size_t at = 0;
  // The block is a run of strings, each behind its length byte, ended by a length of 0 or by the
  // end of the block: 02 00 44 00 would hold just F10.
  while (at < hot_keys.size() && hot_keys[at] != 0) {
    const std::size_t length = hot_keys[at++];
    if (at + length > hot_keys.size()) break;
    const auto string = hot_keys.begin() + static_cast<std::ptrdiff_t>(at);
    // The whole string must match, not merely its beginning as in the conflict check.
    if (length == key.length && std::equal(key.bytes.begin(), key.bytes.begin() + key.length, string)) return true;
    at += length;
  }
  return false;
}

}  // namespace zq
