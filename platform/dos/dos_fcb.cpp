// File control blocks: function 29h parses a file name into one, as C
// start-up code calls it, and the FCB functions give programs written for
// them their simple file access: open, create, close, delete and rename,
// the file's size, and records read and written in turn or at random
// through the disk transfer area.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/dos_names.h"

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

// `how`'s bits: 0 leading separators are passed over, 1 2 3 the drive, the
// name and the extension of the FCB stay as they are when the text has none.
DosError DosFiles::parse_name(const char* text, std::uint8_t how, std::uint8_t* fcb, std::uint8_t& answer,
                              std::size_t& taken) {
  if (!text || !fcb) return dos_invalid_memory_address;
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
  answer = result;
  taken = static_cast<std::size_t>(p - text);
  return dos_ok;
}

namespace {

// The fields of an FCB, from its drive byte. An extended FCB (FFh first)
// has seven bytes before it, the attribute at its sixth.
enum : std::size_t {
  fcb_drive = 0,
  fcb_name = 1,
  fcb_current_block = 12,
  fcb_record_size = 14,
  fcb_file_size = 16,
  fcb_date = 20,
  fcb_time = 22,
  fcb_open_id = 24,
  fcb_new_name = 17,
  fcb_current_record = 32,
  fcb_random_record = 33
};
constexpr std::uint8_t fcb_done = 0x00, fcb_failed = 0xFF, fcb_end = 0x01, fcb_full = 0x01, fcb_partial = 0x03;
constexpr std::uint16_t default_record_size = 128;

// The FCB's words and double words, low byte first.
std::uint32_t get(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
void put(std::uint8_t* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(get(p, 2)); }
void put16(std::uint8_t* p, std::uint32_t v) { put(p, v, 2); }
std::uint32_t get32(const std::uint8_t* p) { return get(p, 4); }
void put32(std::uint8_t* p, std::uint32_t v) { put(p, v, 4); }

// The name of the FCB's 11 bytes at `at` in 8.3 form.
std::string fcb_file_name(const std::uint8_t* at) {
  std::string base(reinterpret_cast<const char*>(at), 8), ext(reinterpret_cast<const char*>(at + 8), 3);
  base.erase(base.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') + 1);
  return ext.empty() ? base : base + "." + ext;
}

}  // namespace

std::uint8_t* DosFiles::fcb_of(void* block, std::uint8_t& attrib) {
  auto* p = static_cast<std::uint8_t*>(block);
  attrib = 0;
  if (p && p[0] == 0xFF) {
    attrib = p[6];
    p += 7;
  }
  return p;
}

std::string DosFiles::fcb_path(const std::uint8_t* fcb, const std::uint8_t* name) {
  const char letter = fcb[fcb_drive] ? static_cast<char>('A' + fcb[fcb_drive] - 1) : current_;
  return std::string(1, letter) + ":" + fcb_file_name(name);
}

DosFiles::OpenFile* DosFiles::fcb_file(const std::uint8_t* fcb) {
  const auto found = fcb_files_.find(get16(fcb + fcb_open_id));
  return found == fcb_files_.end() ? nullptr : found->second.get();
}

// The record `number` of the FCB's size between the file and the transfer
// area at `offset` records into it; a read pads a short last record with
// zeros. Gives the FCB functions' answer.
std::uint8_t DosFiles::fcb_record(OpenFile& f, std::uint8_t* fcb, std::uint32_t number, std::size_t offset,
                                  bool writing) {
  std::size_t size = get16(fcb + fcb_record_size);
  if (size == 0) size = default_record_size;
  char* area = static_cast<char*>(dta_) + offset * size;
  std::int64_t position = 0;
  const std::int64_t at = std::int64_t{number} * static_cast<std::int64_t>(size);
  if (at > 0x7FFFFFFF || f.file->seek(static_cast<std::int32_t>(at), 0, position)) return writing ? fcb_full : fcb_end;
  std::size_t done = 0;
  if (writing) {
    if (need_disk(*drive(f.letter), /*writing=*/true) || f.file->write(area, size, done)) return fcb_full;
    f.written = true;
    const std::uint32_t end = static_cast<std::uint32_t>(at + static_cast<std::int64_t>(done));
    if (end > get32(fcb + fcb_file_size)) put32(fcb + fcb_file_size, end);
    return done == size ? fcb_done : fcb_full;
  }
  if (f.file->read(area, size, done) || done == 0) return fcb_end;
  std::memset(area + done, 0, size - done);
  return done == size ? fcb_done : fcb_partial;
}

DosError DosFiles::fcb(FcbFunction function, void* block, std::uint16_t& records, std::optional<std::uint8_t>& result) {
  std::uint8_t attrib = 0;
  std::uint8_t* fcb = fcb_of(block, attrib);
  if (!fcb) return dos_invalid_memory_address;
  const std::string path = fcb_path(fcb, fcb + fcb_name);
  const auto ah = static_cast<std::uint8_t>(function);
  const auto current = [&] { return std::uint32_t{get16(fcb + fcb_current_block)} * 128 + fcb[fcb_current_record]; };
  const auto set_current = [&](std::uint32_t record) {
    put16(fcb + fcb_current_block, record / 128);
    fcb[fcb_current_record] = static_cast<std::uint8_t>(record % 128);
  };
  // The random record has four bytes for records under 64 bytes, three else.
  const bool small_records = get16(fcb + fcb_record_size) < 64;
  const int random_bytes = small_records ? 4 : 3;
  const auto random = [&] { return get(fcb + fcb_random_record, random_bytes); };
  const auto set_random = [&](std::uint32_t record) { put(fcb + fcb_random_record, record, random_bytes); };
  std::uint8_t answer = fcb_failed;
  switch (ah) {
    case 0x0F:    // open
    case 0x16: {  // create
      std::uint16_t h = 0;
      DosError e = ah == 0x0F ? open(path.c_str(), 2, h) : create(path.c_str(), attrib, h);
      if (e == dos_access_denied && ah == 0x0F) e = open(path.c_str(), 0, h);  // a read-only file opens for reading
      if (e) break;
      std::shared_ptr<OpenFile> f = std::move(handles_[h]);  // an FCB takes no handle
      std::int64_t end = 0, start = 0;
      f->file->seek(0, 2, end);
      f->file->seek(0, 0, start);
      std::uint16_t date = 0, time = 0;
      f->file->date_time(date, time);
      while (fcb_files_.count(next_fcb_id_) || next_fcb_id_ == 0) ++next_fcb_id_;
      fcb_files_[next_fcb_id_] = std::move(f);
      put16(fcb + fcb_open_id, next_fcb_id_);
      fcb[fcb_drive] = static_cast<std::uint8_t>(path[0] - 'A' + 1);
      put16(fcb + fcb_current_block, 0);
      put16(fcb + fcb_record_size, default_record_size);
      put32(fcb + fcb_file_size, static_cast<std::uint32_t>(end));
      put16(fcb + fcb_date, date);
      put16(fcb + fcb_time, time);
      answer = fcb_done;
      break;
    }
    case 0x10:  // close
      if (OpenFile* f = fcb_file(fcb)) {
        if (f->written) f->file->commit();
        fcb_files_.erase(get16(fcb + fcb_open_id));
        answer = fcb_done;
      }
      break;
    case 0x13:  // delete, wildcards too
    case 0x17:  // rename
      answer = fcb_by_name(fcb, path, ah == 0x17) ? fcb_done : fcb_failed;
      break;
    case 0x14:  // read the current record and go on
    case 0x15:  // write it
      if (OpenFile* f = fcb_file(fcb)) {
        answer = fcb_record(*f, fcb, current(), 0, ah == 0x15);
        if (answer == fcb_done || answer == fcb_partial) set_current(current() + 1);
      }
      break;
    case 0x21:  // read the random record
    case 0x22:  // write it
      if (OpenFile* f = fcb_file(fcb)) {
        set_current(random());
        answer = fcb_record(*f, fcb, random(), 0, ah == 0x22);
      }
      break;
    case 0x23: {  // the file's size in records, into the random record
      Resolved r;
      std::uint32_t size = get16(fcb + fcb_record_size);
      if (size == 0) size = default_record_size;
      if (resolve(path.c_str(), r) == dos_ok && r.entry && !(r.entry->attrib & attr_directory)) {
        set_random(static_cast<std::uint32_t>((r.entry->size + size - 1) / size));
        answer = fcb_done;
      }
      break;
    }
    case 0x24:
      set_random(current());
      result.reset();
      return dos_ok;
    case 0x27:    // read CX records from the random record on
    case 0x28: {  // write them; none ends the file at the random record
      OpenFile* f = fcb_file(fcb);
      if (!f) break;
      if (ah == 0x28 && records == 0) {
        std::uint32_t size = get16(fcb + fcb_record_size);
        if (size == 0) size = default_record_size;
        const std::int64_t at = std::int64_t{random()} * size;
        std::int64_t position = 0;
        std::size_t done = 0;
        if (at <= 0x7FFFFFFF && !need_disk(*drive(f->letter), true) &&
            !f->file->seek(static_cast<std::int32_t>(at), 0, position) && !f->file->write(nullptr, 0, done)) {
          put32(fcb + fcb_file_size, static_cast<std::uint32_t>(at));
          f->written = true;
          answer = fcb_done;
        }
        break;
      }
      std::uint16_t count = 0;
      answer = fcb_done;
      while (count < records && answer == fcb_done) {
        answer = fcb_record(*f, fcb, random() + count, count, ah == 0x28);
        if (answer == fcb_done || answer == fcb_partial) ++count;
      }
      set_random(random() + count);
      set_current(random());
      records = count;
      break;
    }
    default: return dos_invalid_function;
  }
  result = answer;
  return dos_ok;
}

// Function 13h removes every file the FCB's name (with wildcards) matches,
// read-only ones passed over; 17h renames the file it names to the name at
// offset 17, a `?` there keeping the old name's character. True when any was.
bool DosFiles::fcb_by_name(std::uint8_t* fcb, const std::string& path, bool renaming) {
  Resolved dir;
  if (resolve((path.substr(0, 2) + "*.*").c_str(), dir, /*wildcard_last=*/true) != dos_ok) return false;
  const std::string pattern(reinterpret_cast<const char*>(fcb + fcb_name), 11);
  std::string wanted = pattern;
  for (char& ch : wanted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::vector<std::string> names;
  std::uint32_t index = 0;
  DiskEntry entry;
  const auto takes = [&](const DiskEntry& e) {
    return pattern_matches(wanted, e.name) && !(e.attrib & (attr_directory | attr_hidden | attr_system | attr_label));
  };
  while (dir.disk().find(dir.parent(), index, takes, entry) == dos_ok) names.push_back(entry.name);
  bool any = false;
  for (const std::string& name : names) {
    const std::string from = path.substr(0, 2) + name;
    if (!renaming) {
      any = remove(from.c_str()) == dos_ok || any;
      continue;
    }
    // The new name, character by character from the old one's FCB form.
    std::uint8_t old_form[11];
    const std::string fcb_form = search_pattern(name).value_or(std::string(11, ' '));
    std::memcpy(old_form, fcb_form.data(), 11);
    std::uint8_t new_form[11];
    for (std::size_t i = 0; i < 11; ++i) {
      const std::uint8_t ch = fcb[fcb_new_name + i];
      new_form[i] = ch == '?' ? old_form[i] : static_cast<std::uint8_t>(std::toupper(ch));
    }
    const std::string to = path.substr(0, 2) + fcb_file_name(new_form);
    any = rename(from.c_str(), to.c_str(), /*replacing=*/false) == dos_ok || any;
  }
  return any;
}

}  // namespace kitpc
