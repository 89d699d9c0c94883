/*
 * Walks an ARC archive held in memory from member to member, unpacks each one and gives back the
 * list. read_arc takes the method and sizes from a member's header and hands the packed bytes to
 * unpack, which copies them, expands runs, or runs LzwReader first and expands the runs in what it
 * gives. The length and CRC in the header are those of the unpacked bytes, so they are compared
 * last. Any mismatch throws, and no partial list is returned.
 */
#include "dos/arc_archive.h"

#include <stdexcept>

namespace kitpc {

namespace {

constexpr std::uint8_t arc_mark = 0x1A;
constexpr std::size_t header_size = 29;  // mark, method, name[13], size, date, time, crc, length
constexpr std::uint8_t run_mark = 0x90;

// CRC-16 with the polynomial 0xA001, reflected, from 0: ARC's.
std::uint16_t arc_crc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0;
  for (const std::uint8_t b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// Reads a low-byte-first number by starting from its highest byte: 34 12 gives 0x12, then 0x1234.
std::uint32_t little(std::span<const std::uint8_t> at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// Run-length coding: 0x90 and a count repeats the byte before it until there
// are `count` of it; 0x90 and 0 is 0x90 itself.
std::vector<std::uint8_t> unpack_runs(std::span<const std::uint8_t> packed) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < packed.size(); ++i) {
    if (packed[i] != run_mark) {
      out.push_back(packed[i]);
      continue;
    }
    if (++i == packed.size()) throw std::runtime_error("a run cut short");
    if (packed[i] == 0) {
      out.push_back(run_mark);
    } else {
      if (out.empty()) throw std::runtime_error("a run of nothing");
      // The byte repeated is already in `out` once, so a count of 3 adds two more: 41 90 03
      // becomes 41 41 41.
      out.insert(out.end(), packed[i] - 1u, out.back());
    }
  }
  return out;
}

// Dynamic LZW as compress(1) writes it, which ARC's crunching is: codes of 9
// bits growing to `max_bits`, low bits first, read in groups of as many
// bytes as a code has bits (a group is given up where the width changes),
// 256 clearing the table.
class LzwReader {
 public:
  LzwReader(std::span<const std::uint8_t> in, int max_bits) : in_(in), max_bits_(max_bits) {}

  std::vector<std::uint8_t> read() {
    constexpr int clear = 256, first = 257;
    const int limit = 1 << max_bits_;
    std::vector<std::uint16_t> prefix(limit, 0);
    std::vector<std::uint8_t> suffix(limit, 0);
    for (int c = 0; c < 256; ++c) suffix[c] = static_cast<std::uint8_t>(c);
    std::vector<std::uint8_t> out, stack;
    // The first code defines no table entry, having no code before it to extend; each later one
    // does while there is room.
    free_ = first;
    int old = code();
    if (old < 0) return out;
    if (old >= 256) throw std::runtime_error("a first code past the first 256");
    int last = old;
    out.push_back(static_cast<std::uint8_t>(old));
    for (int c = code(); c >= 0; c = code()) {
      if (c == clear) {
        clear_ = true;
        // One below the first usable entry: the code read next has no predecessor in the new
        // table, so the entry made for it lands in slot 256, which is never looked up, and real
        // entries start again at 257. Old entries need no erasing, because codes above `free_` are
        // refused.
        free_ = first - 1;
        if ((c = code()) < 0) break;
      }
      const int incoming = c;
      // A code may name the very entry about to be defined. Its string is the previous one plus
      // that string's own first byte, kept in `last`: codes 97, 257 give 97, then 97 97.
      if (c >= free_) {
        if (c > free_) throw std::runtime_error("a code not yet defined");
        stack.push_back(static_cast<std::uint8_t>(last));
        c = old;
      }
      // The prefix chain yields a string from its last byte to its first, so the bytes are stacked
      // and copied out in reverse.
      while (c >= 256) {
        stack.push_back(suffix[c]);
        c = prefix[c];
      }
      last = suffix[c];
      stack.push_back(static_cast<std::uint8_t>(last));
      out.insert(out.end(), stack.rbegin(), stack.rend());
      stack.clear();
      // Once all 4096 entries of a 12-bit table are in use it stays as it is, and decoding goes on
      // with it until a clear code.
      if (free_ < limit) {
        prefix[free_] = static_cast<std::uint16_t>(old);
        suffix[free_] = static_cast<std::uint8_t>(last);
        ++free_;
      }
      // The code as read, not `c`, which the walk above has reduced to a single byte.
      old = incoming;
    }
    return out;
  }

 private:
  // The next code, or -1 at the end.
  int code() {
    // A new group is fetched when the current one is used up, the table has outgrown the width, or
    // a clear was read; in the last two cases the group's remaining bits are dropped.
    if (clear_ || offset_ >= size_ || free_ > max_code_) {
      if (free_ > max_code_) {
        ++bits_;
        // At 9 bits the limit is 511, so `free_` reaching 512 widens codes to 10 bits. At the full
        // width the limit is one higher, 4096, which `free_` never passes, so the width stops
        // growing.
        max_code_ = bits_ == max_bits_ ? (1 << max_bits_) : (1 << bits_) - 1;
      }
      if (clear_) {
        bits_ = 9;
        max_code_ = (1 << bits_) - 1;
        clear_ = false;
      }
      const std::size_t group = std::min<std::size_t>(bits_, in_.size() - at_);
      if (group == 0) return -1;
      group_ = in_.subspan(at_, group);
      at_ += group;
      // With 9-bit codes a full group has 72 bits and `size_` becomes 64: the eighth code starts
      // at bit 63, and offset 72 calls for the next group.
      offset_ = 0;
      // A code needs all its bits within the group.
      size_ = static_cast<int>(group) * 8 - (bits_ - 1);
    }
    int value = 0;
    for (int i = 0; i < bits_; ++i) {
      const int bit = offset_ + i;
      if (group_[bit / 8] >> (bit % 8) & 1) value |= 1 << i;
    }
    offset_ += bits_;
    return value;
  }

  std::span<const std::uint8_t> in_;
  std::span<const std::uint8_t> group_;
  std::size_t at_ = 0;
  int max_bits_;
  int bits_ = 9;
  int max_code_ = 511;
  int free_ = 257;
  int offset_ = 0, size_ = 0;
  bool clear_ = false;
};

std::vector<std::uint8_t> unpack(int method, std::span<const std::uint8_t> data) {
  switch (method) {
    case 2: return {data.begin(), data.end()};
    case 3: return unpack_runs(data);
    case 8: {
      // The first byte gives the code width and is not part of the code stream. The data was
      // run-length coded before LZW, so the runs are expanded after it.
      if (data.empty() || data[0] != 12) throw std::runtime_error("crunched with other than 12-bit codes");
      return unpack_runs(LzwReader(data.subspan(1), 12).read());
    }
    default: throw std::runtime_error("compression method " + std::to_string(method) + " is not read here");
  }
}

}  // namespace

std::vector<ArcMember> read_arc(std::span<const std::uint8_t> archive) {
  std::vector<ArcMember> members;
  std::size_t at = 0;
  for (;;) {
    // Only two bytes are asked for here, because the archive's end is just the mark and method 0,
    // without the rest of a header. Data that stops without that end mark throws.
    if (at + 2 > archive.size() || archive[at] != arc_mark)
      throw std::runtime_error("not an ARC archive, or cut short");
    const int method = archive[at + 1];
    if (method == 0) return members;
    if (at + header_size > archive.size()) throw std::runtime_error("a member's header cut short");
    const std::span<const std::uint8_t> header = archive.subspan(at, header_size);
    ArcMember member;
    // The name field is 13 bytes, at offsets 2 to 14, and ends at its first zero.
    for (std::size_t i = 2; i < 15 && header[i]; ++i) member.name += static_cast<char>(header[i]);
    const std::uint32_t size = little(header.subspan(15), 4);
    member.dos_date = static_cast<std::uint16_t>(little(header.subspan(19), 2));
    member.dos_time = static_cast<std::uint16_t>(little(header.subspan(21), 2));
    const std::uint16_t crc = static_cast<std::uint16_t>(little(header.subspan(23), 2));
    const std::uint32_t length = little(header.subspan(25), 4);
    at += header_size;
    // `at` is within the archive by the check above, so the subtraction cannot wrap, whatever size
    // the header claims.
    if (size > archive.size() - at) throw std::runtime_error(member.name + ": cut short");
    try {
      member.bytes = unpack(method, archive.subspan(at, size));
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(member.name + ": " + e.what());
    }
    if (member.bytes.size() != length || arc_crc(member.bytes) != crc)
      throw std::runtime_error(member.name + ": damaged (its length or CRC does not match)");
    at += size;
    members.push_back(std::move(member));
  }
}

}  // namespace kitpc
