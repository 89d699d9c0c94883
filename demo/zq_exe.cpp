// The stand-in IDE executable: MZ header, one relocation pointing at the
// word that loads the data segment, a little stand-in code, and the data
// segment with the configuration values first (their offsets are 16-bit),
// then the signature, the version word, the area's own far address, the
// interface item list, the configuration item table and the interface
// blocks.
#include "zq_exe.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "area.h"
#include "command_keys.h"

namespace zqexe {

namespace {

// Builds an MZ executable in memory whose data segment carries the customiser's installation area
// at known places. The table in config_defaults is the one source of configuration codes,
// capacities and values. make_image settles the offsets of all parts from it and from the Options,
// then sizes the buffer, fills it and reports file positions in Layout. write_executable puts that
// image into a file, and parse_command_line fills the Options that make the area depart from its
// regular form. Options out of range are reported as std::invalid_argument before the output file
// is opened.
constexpr std::uint16_t header_paragraphs = 32;   // H: a 512-byte header
// The header fields end at 0x1B; the single 4-byte entry follows directly and lies within the 512
// header bytes.
constexpr std::uint16_t relocation_table = 0x1C;  // R
// Counted from the end of the header: the data segment starts at file position 16 * (32 + 64) =
// 1536.
constexpr std::uint16_t data_paragraph = 64;      // D: 1 KB of code before the data
constexpr std::uint32_t config_values_offset = 0x100;

constexpr std::uint8_t ext = 0;  // an extended key: 0, then its scan code

// The IDE's built-in hot keys: length-prefixed keys, an empty one last.
std::vector<std::uint8_t> hot_key_block() {
  // F2 becomes the bytes 2, 0, 60. The 11 keys take 33 bytes and the empty key one more; zeros
  // fill the rest of the block.
  std::vector<std::uint8_t> block;
  for (std::uint8_t scan :
       {60, 61, 62, 63, 67, 68, 45, 33, 46, 31, 24}) {  // F2 F3 F4 F5 F9 F10 AltX AltF AltC AltS AltO
    block.push_back(2);
    block.push_back(ext);
    block.push_back(scan);
  }
  block.push_back(0);
  block.resize(zq::hot_key_block_size, 0);
  return block;
}

// Attribute tables: the menus (35 bytes) and the windows and boxes (70) of
// each display kind, a plausible pattern for each.
std::vector<std::uint8_t> attribute_table(std::size_t size, std::initializer_list<std::uint8_t> pattern) {
  // Repeats the pattern and cuts it at the size: seven values fill 35 bytes in five rounds. The
  // pattern must not be empty, or the outer loop would not end.
  std::vector<std::uint8_t> table;
  while (table.size() < size)
    for (std::uint8_t a : pattern)
      if (table.size() < size) table.push_back(a);
  return table;
}

// Low byte first, as the 8086 reads it: 0x0302 becomes 02 03.
std::vector<std::uint8_t> word(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

// --- The configuration codes ---------------------------------------------------

struct ConfigDefault {
  int code;
  int capacity;
  std::vector<std::uint8_t> value;  // shorter than the capacity: zeros follow
};

// Adds no closing zero; the zeros that fill the slot up to its capacity end the text.
std::vector<std::uint8_t> text(std::string_view s) { return {s.begin(), s.end()}; }

// Built on the first call and then shared; capacities, factory values and the list of known codes
// are all read from it.
const std::vector<ConfigDefault>& config_defaults() {
  static const std::vector<ConfigDefault> table = [] {
    std::vector<ConfigDefault> t;
    // Each value in the slot the customiser gives its code.
    auto add = [&](int code, std::vector<std::uint8_t> v) {
      t.push_back({code, zq::config_slot_kind(code).capacity, std::move(v)});
    };
    auto w = [&](int code, std::uint16_t v) { add(code, word(v)); };
    auto b = [&](int code, std::uint8_t v) { add(code, {v}); };
    auto s = [&](int code, std::string_view v) { add(code, text(v)); };
    // 16-bit numbers: auto save, backups, message tracking, zoom, break
    // make on, keep messages, config auto save, screen size, auto
    // dependencies, display swapping, source debugging, OBJ debug
    // information, graphics library.
    for (auto [code, v] : std::initializer_list<std::pair<int, std::uint16_t>>{{1, 0},
                                                                               {2, 1},
                                                                               {3, 1},
                                                                               {9, 0},
                                                                               {13, 1},
                                                                               {14, 0},
                                                                               {18, 0},
                                                                               {19, 25},
                                                                               {20, 1},
                                                                               {21, 1},
                                                                               {22, 0},
                                                                               {23, 1},
                                                                               {24, 1}})
      w(code, v);
    add(8, {1, 0});  // the small memory model, a byte in a 2-byte slot
    b(4, 0);         // map file off
    b(5, 0);         // initialise segments
    b(6, 1);         // default libraries
    b(17, 8);        // tab size
    // The codes divisible by 5 are off: 100, 105, 110, 115, 120 and 125, so 23 of the 29 are on.
    for (int code = 100; code <= 128; ++code) b(code, code % 5 == 0 ? 0 : 1);  // the warnings, most on
    for (int code : {130, 132, 133}) b(code, 1);
    // Code generation, optimisation and source options.
    for (auto [code, v] : std::initializer_list<std::pair<int, std::uint8_t>>{
             {200, 0},   {201, 1},  {202, 1}, {203, 0}, {204, 0}, {205, 0}, {206, 1}, {207, 0}, {208, 25},
             {209, 100}, {210, 32}, {211, 0}, {212, 0}, {213, 0}, {215, 0}, {216, 1}, {217, 1}, {218, 1},
             {219, 0},   {220, 0},  {221, 1}, {222, 0}, {223, 0}, {224, 0}, {225, 0}, {226, 1}})
      b(code, v);
    s(300, "");
    s(301, "C:\\VEXELC\\INCLUDE");
    s(302, "C:\\VEXELC\\LIB");
    s(303, "");
    // Numbers kept as text: 304, 305, 306 and 318 repeat the values of the byte codes 210, 208,
    // 209 and 17.
    s(304, "32");
    s(305, "25");
    s(306, "100");
    s(307, "");
    for (auto [code, v] : std::initializer_list<std::pair<int, std::string_view>>{{308, "_TEXT"},
                                                                                  {309, ""},
                                                                                  {310, "CODE"},
                                                                                  {311, "_DATA"},
                                                                                  {312, "DGROUP"},
                                                                                  {313, "DATA"},
                                                                                  {314, "_BSS"},
                                                                                  {315, "DGROUP"},
                                                                                  {316, "BSS"}})
      s(code, v);
    s(317, "");
    s(318, "8");
    s(319, "ZQPICK.PCK");
    s(320, "C:\\VEXELC");
    s(321, "");
    // The entries were added by kind, not by code; make_image places values and records in this
    // sorted order, and known_config_codes lists it.
    std::sort(t.begin(), t.end(), [](const ConfigDefault& x, const ConfigDefault& y) { return x.code < y.code; });
    return t;
  }();
  return table;
}

const ConfigDefault* find_config(int code) {
  for (const ConfigDefault& d : config_defaults())
    if (d.code == code) return &d;
  return nullptr;
}

// Writes the low 16 bits with the low byte first and drops the rest. Both bytes must already
// exist, as the vector does not grow.
void put_word(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// A record list: the given codes cut or filled up with repeats to `count`.
template <typename T>
std::vector<T> fitted(std::vector<T> records, std::optional<int> count) {
  if (!count) return records;
  if (*count < 0 || *count > 1000) throw std::invalid_argument("an item count must lie between 0 and 1000");
  // Reading from a copy keeps the cycle fixed while records grows: a b c with a count of 5 becomes
  // a b c a b.
  const std::vector<T> original = records;
  // An empty list would make the remainder below divide by zero.
  if (original.empty() && *count > 0) throw std::invalid_argument("no records to repeat up to the item count");
  while (static_cast<int>(records.size()) < *count) records.push_back(original[records.size() % original.size()]);
  records.resize(static_cast<std::size_t>(*count));
  return records;
}

// The far address (offset, segment) of data-segment byte `p`.
std::pair<std::uint16_t, std::uint16_t> far_address(std::uint32_t p) {
  // Keeps the offset below 16 and puts the rest in the segment, counted from the start of the
  // loaded program: 0x1234 gives offset 4 and segment 0x40 + 0x123 = 0x163.
  return {static_cast<std::uint16_t>(p & 15), static_cast<std::uint16_t>(data_paragraph + (p >> 4))};
}

}  // namespace

int config_capacity(int code) {
  const ConfigDefault* d = find_config(code);
  return d ? d->capacity : 0;
}

const std::vector<int>& known_iface_codes() {
  static const std::vector<int> codes = [] {
    std::vector<int> c;
    for (int code = 1; code <= zq::iface_code_count; ++code) c.push_back(code);
    return c;
  }();
  return codes;
}

const std::vector<int>& known_config_codes() {
  static const std::vector<int> codes = [] {
    std::vector<int> c;
    for (const ConfigDefault& d : config_defaults()) c.push_back(d.code);
    return c;
  }();
  return codes;
}

// An empty result stands for code 9 or a code outside 1 to 16; make_image points the first at the
// configuration table and gives the others 16 zero bytes.
std::vector<std::uint8_t> factory_iface_block(int code) {
  switch (code) {
    case 1: {
      const zq::CommandBlock& block = zq::factory_command_block();
      return {block.begin(), block.end()};
    }
    case 2: return word(0x0001 | 0x0002 | 0x0008 | 0x0400 | 0x0800);
    case 3: return attribute_table(35, {0x70, 0x74, 0x20, 0x78, 0x7F, 0x70, 0x2F});
    case 4: return attribute_table(70, {0x17, 0x1F, 0x1E, 0x71, 0x1A, 0x3F, 0x4F});
    case 5: return {16};
    case 6: return {0xFF};
    case 7: return {2};
    case 8: return hot_key_block();
    // No block of its own: this code's far address leads to the configuration table.
    case 9: return {};
    case 10: return word(0);
    case 11: return attribute_table(35, {0x07, 0x0F, 0x70, 0x07, 0x01, 0x70, 0x0F});
    case 12: return attribute_table(35, {0x70, 0x7F, 0x07, 0x78, 0x0F, 0x70, 0x07});
    case 13: return attribute_table(70, {0x07, 0x0F, 0x70, 0x0F, 0x01, 0x07, 0x70});
    case 14: return attribute_table(70, {0x07, 0x0F, 0x70, 0x7F, 0x0F, 0x07, 0x70});
    case 15: return word(32000);
    case 16: return word(1);
    default: return {};
  }
}

std::vector<std::uint8_t> factory_config_value(int code) {
  const ConfigDefault* d = find_config(code);
  if (!d) return {};
  std::vector<std::uint8_t> v = d->value;
  v.resize(static_cast<std::size_t>(d->capacity), 0);
  return v;
}

// Works in two passes: first every offset is settled, since the tables point at parts behind them,
// then the buffer is sized and filled. Offsets count from the start of the data segment, Layout
// positions from the start of the file.
Image make_image(const Options& options) {
  Image image;
  Layout& layout = image.layout;
  std::vector<std::uint8_t>& bytes = image.bytes;
  layout.data_start = 16u * (header_paragraphs + data_paragraph);

  // The configuration values, each at its record's size or its capacity,
  // whichever is larger, from a fixed offset of the data segment on.
  struct ConfigRecord {
    std::uint16_t code;
    // Signed, so that an option can put a negative size into the record.
    std::int16_t size;
    std::uint16_t offset;
  };
  std::vector<ConfigRecord> config_records;
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> config_values;  // data-segment offset, bytes
  std::uint32_t next = config_values_offset;
  for (const ConfigDefault& d : config_defaults()) {
    // An absent code gets no record, no value and no entry in config_pos.
    if (options.config_absent.count(d.code)) continue;
    const auto size_it = options.config_size.find(d.code);
    const int size = size_it == options.config_size.end() ? d.capacity : size_it->second;
    if (size < -32768 || size > 32767) throw std::invalid_argument("a configuration size must fit 16 bits");
    std::vector<std::uint8_t> value = d.value;
    // The option changes the record's size field, yet the bytes placed never fall below the
    // capacity: a size of 0 or -1 still reserves the whole slot, a larger one widens it with
    // zeros.
    value.resize(static_cast<std::size_t>(std::max(size, d.capacity)), 0);
    // With a given offset the record just points there: no value is stored and next stays put.
    const auto offset_it = options.config_offset.find(d.code);
    std::uint32_t offset = next;
    if (offset_it != options.config_offset.end()) {
      if (offset_it->second < 0 || offset_it->second > 0xFFFF)
        throw std::invalid_argument("an offset must fit 16 bits");
      offset = static_cast<std::uint32_t>(offset_it->second);
    } else {
      config_values.emplace_back(offset, value);
      next += static_cast<std::uint32_t>(value.size());
    }
    // A record holds its offset in 16 bits, so the values must end within the segment.
    if (next > 0xFFFF) throw std::invalid_argument("the configuration values do not fit the data segment's 64 KB");
    config_records.push_back(
        {static_cast<std::uint16_t>(d.code), static_cast<std::int16_t>(size), static_cast<std::uint16_t>(offset)});
    layout.config_pos[d.code] = layout.data_start + offset;
  }
  // Unknown codes come after the known ones, with a size of 2 and offset 0; a smaller item count
  // therefore cuts them first.
  for (int code : options.config_unknown) config_records.push_back({static_cast<std::uint16_t>(code), 2, 0});
  config_records = fitted(config_records, options.config_items);

  std::vector<int> iface_codes;
  for (int code : known_iface_codes())
    if (!options.iface_absent.count(code)) iface_codes.push_back(code);
  iface_codes.insert(iface_codes.end(), options.iface_unknown.begin(), options.iface_unknown.end());
  iface_codes = fitted(iface_codes, options.iface_items);

  // The area, after the values or where the options put it.
  const std::uint32_t values_end = (next + 15) & ~15u;
  // Unless an option places it, the signature keeps 0x100 bytes of zeros between itself and the
  // values.
  const std::uint32_t signature_offset = options.signature_offset.value_or(values_end + 0x100);
  if (signature_offset < values_end)
    throw std::invalid_argument("the signature would lie inside the configuration values (they end at offset " +
                                std::to_string(values_end) + ")");
  // The 2 is the version word between the signature and the area's address.
  const std::uint32_t area_offset = signature_offset + static_cast<std::uint32_t>(zq::signature.size()) + 2;
  const std::uint32_t list_offset = area_offset + 4;
  // Each record takes three words, and the + 1 leaves room for the end record: 16 codes need 17 *
  // 6 = 102 bytes.
  const std::uint32_t table_offset = list_offset + 6 * static_cast<std::uint32_t>(iface_codes.size() + 1);
  std::uint32_t block_offset = table_offset + 6 * static_cast<std::uint32_t>(config_records.size() + 1);
  layout.signature_pos = layout.data_start + signature_offset;
  layout.area_pos = layout.data_start + area_offset;
  layout.iface_list_pos = layout.data_start + list_offset;
  layout.config_table_pos = layout.data_start + table_offset;

  // Every interface block after the table, in code order; an unknown code
  // points at a 16-byte spare.
  std::map<int, std::uint32_t> block_at;
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> blocks;
  for (int code : iface_codes) {
    // A code repeated by an item count shares the block of its first record.
    if (block_at.count(code)) continue;
    if (code == 9) {
      block_at[code] = table_offset;
      continue;
    }
    std::vector<std::uint8_t> block = factory_iface_block(code);
    if (block.empty()) block.assign(16, 0);
    block_at[code] = block_offset;
    blocks.emplace_back(block_offset, block);
    block_offset += static_cast<std::uint32_t>(block.size());
  }
  for (const auto& [code, offset] : block_at)
    if (code >= 1 && code <= 16) layout.iface_pos[code] = layout.data_start + offset;

  // The smallest file that holds everything; an asked size below it is refused, and 0 means no
  // padding.
  const std::uint32_t natural = layout.data_start + block_offset;
  if (options.size && options.size < natural)
    throw std::invalid_argument("the executable needs at least " + std::to_string(natural) + " bytes");
  bytes.assign(std::max(natural, options.size), 0);

  // The header: two bytes of the last page, pages, one relocation, the header
  // size, memory, stack, entry point, the relocation table, overlay 0.
  const std::uint32_t total = static_cast<std::uint32_t>(bytes.size());
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // A total of 5000 gives 10 pages with 392 bytes in the last one, as 9 * 512 + 392 = 5000; a
  // remainder of 0 means that the last page is full.
  put_word(bytes, 0x02, total % 512);
  put_word(bytes, 0x04, (total + 511) / 512);
  put_word(bytes, 0x06, 1);
  put_word(bytes, 0x08, header_paragraphs);
  put_word(bytes, 0x0A, 0x0100);
  put_word(bytes, 0x0C, 0xFFFF);
  // Stack segment 0x1040 begins 64 KB after the data segment's start, and the stack pointer of
  // 0x0800 gives it 2 KB.
  put_word(bytes, 0x0E, data_paragraph + 0x1000);
  put_word(bytes, 0x10, 0x0800);
  put_word(bytes, 0x14, 0);
  put_word(bytes, 0x16, 0);
  put_word(bytes, 0x18, relocation_table);
  put_word(bytes, 0x1A, 0);
  // The relocation: the immediate word of "mov ax, DATA" at 0000:0001.
  put_word(bytes, relocation_table, 1);
  // The loader adds its load segment to that word, so the code finds the data wherever the program
  // lands.
  put_word(bytes, relocation_table + 2, 0);
  const std::string_view header_note = "stand-in IDE executable made for the kit's customiser";
  std::copy(header_note.begin(), header_note.end(), bytes.begin() + 0x40);

  // The code: mov ax, DATA; mov ds, ax; mov ax, 4C00h; int 21h; then a note.
  const std::uint32_t code_start = 16u * header_paragraphs;
  // The opcode B8 takes one byte, which puts the segment word at offset 1, where the relocation
  // points.
  const std::uint8_t stand_in_code[] = {
      0xB8, data_paragraph & 0xFF, data_paragraph >> 8, 0x8E, 0xD8, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
  std::copy(std::begin(stand_in_code), std::end(stand_in_code), bytes.begin() + code_start);
  const std::string_view code_note = "This stands in for the IDE's code; it only ends.";
  std::copy(code_note.begin(), code_note.end(), bytes.begin() + code_start + 16);

  // The data segment.
  const std::string_view data_note = "stand-in data segment of the IDE";
  std::copy(data_note.begin(), data_note.end(), bytes.begin() + layout.data_start);
  for (const auto& [offset, value] : config_values)
    std::copy(value.begin(), value.end(), bytes.begin() + layout.data_start + offset);
  std::copy(zq::signature.begin(), zq::signature.end(), bytes.begin() + layout.signature_pos);
  put_word(bytes, layout.signature_pos + zq::signature.size(), options.version);
  // The area records its own far address, the one point known both as address and as file
  // position: another part's file position is area_pos plus the difference of the two linear
  // addresses.
  const auto [area_off, area_seg] = far_address(area_offset);
  put_word(bytes, layout.area_pos, area_off);
  put_word(bytes, layout.area_pos + 2, area_seg);
  std::uint32_t at = layout.iface_list_pos;
  for (int code : iface_codes) {
    const auto [off, seg] = far_address(block_at[code]);
    put_word(bytes, at, static_cast<std::uint32_t>(code));
    put_word(bytes, at + 2, off);
    put_word(bytes, at + 4, seg);
    at += 6;
  }
  at = layout.config_table_pos;  // the interface list's code-0 record stays zero
  for (const ConfigRecord& r : config_records) {
    put_word(bytes, at, r.code);
    // The cast keeps the bit pattern of a negative size: -1 is stored as FF FF.
    put_word(bytes, at + 2, static_cast<std::uint16_t>(r.size));
    put_word(bytes, at + 4, r.offset);
    at += 6;
  }
  // Only the code word is written; the other two words of this end record stay zero from the
  // assign above.
  put_word(bytes, at, zq::config_table_end);
  for (const auto& [offset, block] : blocks)
    std::copy(block.begin(), block.end(), bytes.begin() + layout.data_start + offset);
  return image;
}

// The image is made before the file is opened, so refused options leave an existing file as it
// was.
Layout write_executable(const std::filesystem::path& path, const Options& options) {
  const Image image = make_image(options);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out)
    out.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
  if (out) out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
  return image.layout;
}

namespace {

// Reads a decimal or 0x number with an optional minus in front: -0x10 gives -16.
long number(std::string_view text, std::string_view what) {
  int base = 10;
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // from_chars does not accept a 0x prefix, so it is cut off here; a bare 0x stays and fails as a
  // decimal number.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up, so 12k is refused. The limit of 0xFFFFFFF keeps the callers'
  // casts to int from overflowing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFL)
    throw std::invalid_argument(std::string(what) + ": not a number: " + std::string(text));
  return negative ? -value : value;
}

// "CODE=VALUE"
std::pair<int, int> code_value(std::string_view text, std::string_view what) {
  // Splits at the first equals sign; 8=-1 gives the pair 8 and -1.
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) throw std::invalid_argument(std::string(what) + " wants CODE=VALUE");
  return {static_cast<int>(number(text.substr(0, eq), what)), static_cast<int>(number(text.substr(eq + 1), what))};
}

constexpr std::string_view usage =
    "usage: make_zq_exe [OPTIONS] FILE\n"
    "Writes a stand-in IDE executable (ZQ.EXE) whose installation area carries every\n"
    "interface and configuration item the customiser knows, at factory values.\n"
    "\n"
    "  --iface-absent CODE        leave the interface code out (repeatable)\n"
    "  --config-absent CODE       leave the configuration code out (repeatable)\n"
    "  --iface-unknown CODE       add a record with a code the customiser does not know\n"
    "  --config-unknown CODE      the same in the configuration table\n"
    "  --config-size CODE=N       the record's size field (0, negative, above capacity)\n"
    "  --config-offset CODE=N     the record's offset field (the value is not placed)\n"
    "  --iface-items N            exactly N interface records before the end record\n"
    "  --config-items N           exactly N configuration records before the end record\n"
    "                             (cut, or filled up with repeats; 0: the end record first)\n"
    "  --version WORD             the version word (default 0x0302; the high byte must be 3)\n"
    "  --signature-offset N       the signature's place from the data segment's start\n"
    "  --size N                   pad the file to N bytes (4194304 for 4 MB)\n"
    "  --help                     this text\n";

}  // namespace

// Returns false only for --help or -h, at once and without looking at later arguments; help then
// holds the text to print. Otherwise it returns true with options and path filled in, or throws
// std::invalid_argument.
bool parse_command_line(const std::vector<std::string>& args, Options& options, std::filesystem::path& path,
                        std::string& help) {
  bool have_path = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      help = usage;
      return false;
    }
    if (a.rfind("--", 0) != 0) {
      if (have_path) throw std::invalid_argument("one output file only, not also " + a);
      path = a;
      have_path = true;
      continue;
    }
    // From here on each option takes the next argument as its value, even one that begins with
    // dashes.
    if (i + 1 >= args.size()) throw std::invalid_argument(a + " wants a value");
    const std::string& v = args[++i];
    // For the options where a negative number has no meaning: item counts, the signature's place
    // and the file size.
    auto count = [&] {
      const long n = number(v, a);
      if (n < 0) throw std::invalid_argument(a + " wants a number of 0 or more");
      return n;
    };
    if (a == "--iface-absent") options.iface_absent.insert(static_cast<int>(number(v, a)));
    else if (a == "--config-absent") options.config_absent.insert(static_cast<int>(number(v, a)));
    else if (a == "--iface-unknown") options.iface_unknown.push_back(static_cast<int>(number(v, a)));
    else if (a == "--config-unknown") options.config_unknown.push_back(static_cast<int>(number(v, a)));
    else if (a == "--config-size") options.config_size.insert(code_value(v, a));
    else if (a == "--config-offset") options.config_offset.insert(code_value(v, a));
    else if (a == "--iface-items") options.iface_items = static_cast<int>(count());
    else if (a == "--config-items") options.config_items = static_cast<int>(count());
    else if (a == "--version") options.version = static_cast<std::uint16_t>(number(v, a));
    else if (a == "--signature-offset") options.signature_offset = static_cast<std::uint32_t>(count());
    else if (a == "--size") options.size = static_cast<std::uint32_t>(count());
    else throw std::invalid_argument("unknown option " + a + " (try --help)");
  }
  if (!have_path) throw std::invalid_argument("no output file given (try --help)");
  return true;
}

}  // namespace zqexe
