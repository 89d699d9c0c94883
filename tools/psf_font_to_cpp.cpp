// Builds the PC's character set as C++ data from Linux console fonts.
//
//   psf_font_to_cpp OUT.cpp NAME HEIGHT [--halve FROM-TO] FONT.psf[.gz]...
//
// Writes `const kitpc::Font& NAME()`: 256 glyphs of 8 x HEIGHT pixels in code
// page 437 order. Each code is looked up by its Unicode code point in the
// fonts' Unicode tables, the first font that has a glyph of its own for it
// winning over one whose glyph stands in for several characters. A font twice as
// tall is used when no font of the right height has the glyph, its row pairs
// merged so that one-pixel lines survive; --halve names a range of codes (hex)
// taken from the taller fonts first, for fonts known to draw other glyphs
// there. A code no font has is an error, so
// a missing glyph never passes silently into the build.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/cp437.h"

namespace {

struct PsfFont {
  std::string path;
  int width = 0;
  int height = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;  // one byte a row (8 wide)
  std::map<char32_t, int> glyph_of;               // Unicode -> glyph index
  // Bitmaps the font gives to more than one character of code page 437: a
  // stand-in (a single line for a double, box lines for Greek letters).
  std::set<std::vector<std::uint8_t>> shared;
};

std::vector<std::uint8_t> read_gzip_or_plain(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");  // reads plain files unchanged too
  if (!f) throw std::runtime_error(path + ": cannot open");
  std::vector<std::uint8_t> data;
  std::uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  const bool failed = n < 0;
  gzclose(f);
  if (failed) throw std::runtime_error(path + ": read error");
  return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
}

// One UTF-8 sequence starting at `at`; moves `at` past it.
char32_t decode_utf8(const std::vector<std::uint8_t>& d, std::size_t& at, std::size_t end) {
  const std::uint8_t b = d[at++];
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t u = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
  while (more-- > 0 && at < end) u = u << 6 | (d[at++] & 0x3F);
  return u;
}

PsfFont load_psf(const std::string& path) {
  const auto d = read_gzip_or_plain(path);
  PsfFont font;
  font.path = path;
  std::size_t header = 0, count = 0, bytes_per_glyph = 0;
  bool has_table = false, psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {  // PSF1
    font.width = 8;
    font.height = d[3];
    header = 4;
    count = d[2] & 0x01 ? 512 : 256;
    bytes_per_glyph = font.height;
    has_table = (d[2] & 0x06) != 0;
  } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {  // PSF2
    psf2 = true;
    header = le32(d, 8);
    has_table = (le32(d, 12) & 1) != 0;
    count = le32(d, 16);
    bytes_per_glyph = le32(d, 20);
    font.height = int(le32(d, 24));
    font.width = int(le32(d, 28));
  } else {
    throw std::runtime_error(path + ": not a PSF font");
  }
  if (font.width != 8) throw std::runtime_error(path + ": glyphs are not 8 pixels wide");
  if (header + count * bytes_per_glyph > d.size()) throw std::runtime_error(path + ": truncated");
  for (std::size_t g = 0; g < count; ++g) {
    const auto* rows = d.data() + header + g * bytes_per_glyph;
    font.glyphs.emplace_back(rows, rows + font.height);
  }
  if (!has_table) throw std::runtime_error(path + ": no Unicode table");

  std::size_t at = header + count * bytes_per_glyph;
  for (std::size_t g = 0; g < count && at < d.size(); ++g) {
    bool in_sequence = false;  // code point sequences after the separator name composed forms
    if (psf2) {
      while (at < d.size() && d[at] != 0xFF) {
        if (d[at] == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        const char32_t u = decode_utf8(d, at, d.size());
        if (!in_sequence) font.glyph_of.emplace(u, int(g));
      }
      ++at;
    } else {
      for (; at + 1 < d.size(); at += 2) {
        const std::uint16_t u = d[at] | d[at + 1] << 8;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) in_sequence = true;
        else if (!in_sequence) font.glyph_of.emplace(u, int(g));
      }
      at += 2;
    }
  }
  return font;
}

// Shapes the console fonts give only under a neighbouring code point.
char32_t alternative(char32_t u) {
  switch (u) {
    case U'\u25BA': return U'\u25B6';  // pointer right -> triangle right
    case U'\u25C4': return U'\u25C0';  // pointer left -> triangle left
    default: return u;
  }
}

// The character a code shows; NUL and FF are blanks on the PC, which the
// tables give as space and no-break space.
char32_t character_of(int code) {
  return code == 0 || code == 0xFF ? U' ' : kitpc::cp437_to_unicode(std::uint8_t(code));
}

const std::vector<std::uint8_t>* glyph_for(const PsfFont& f, char32_t u) {
  auto it = f.glyph_of.find(u);
  if (it == f.glyph_of.end()) it = f.glyph_of.find(alternative(u));
  return it == f.glyph_of.end() ? nullptr : &f.glyphs[it->second];
}

void find_shared_glyphs(PsfFont& f) {
  std::map<std::vector<std::uint8_t>, int> users;
  for (int c = 1; c < 256; ++c) {
    if (character_of(c) == U' ') continue;
    if (const auto* rows = glyph_for(f, character_of(c))) ++users[*rows];
  }
  for (const auto& [rows, count] : users) {
    if (count > 1) f.shared.insert(rows);
  }
}

std::vector<std::uint8_t> halved(const std::vector<std::uint8_t>& tall) {
  std::vector<std::uint8_t> rows(tall.size() / 2);
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = tall[2 * r] | tall[2 * r + 1];
  return rows;
}

// The fonts of the right height first, then the taller ones halved (or the
// other way round); a glyph of its own wins over a shared one.
std::optional<std::vector<std::uint8_t>> find_glyph(const std::vector<PsfFont>& fonts, char32_t u, int height,
                                                    bool taller_first) {
  std::optional<std::vector<std::uint8_t>> stand_in;
  const int order[2] = {taller_first ? 2 : 1, taller_first ? 1 : 2};
  for (const int tall : order) {
    for (const auto& f : fonts) {
      if (f.height != tall * height) continue;
      const auto* rows = glyph_for(f, u);
      if (!rows) continue;
      if (u == U' ' || !f.shared.contains(*rows)) return tall == 1 ? *rows : halved(*rows);
      if (!stand_in) stand_in = tall == 1 ? *rows : halved(*rows);
    }
  }
  return stand_in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: psf_font_to_cpp OUT.cpp NAME HEIGHT [--halve FROM-TO] FONT.psf[.gz]...\n");
    return 2;
  }
  try {
    const std::string out_path = argv[1], name = argv[2];
    const int height = std::stoi(argv[3]);
    int first_font = 4, halve_from = 256, halve_to = -1;
    if (std::string(argv[4]) == "--halve" && argc > 6) {
      const std::string range = argv[5];
      halve_from = std::stoi(range.substr(0, range.find('-')), nullptr, 16);
      halve_to = std::stoi(range.substr(range.find('-') + 1), nullptr, 16);
      first_font = 6;
    }
    std::vector<PsfFont> fonts;
    for (int i = first_font; i < argc; ++i) {
      fonts.push_back(load_psf(argv[i]));
      find_shared_glyphs(fonts.back());
    }

    std::string body, missing;
    for (int c = 0; c < 256; ++c) {
      const char32_t u = character_of(c);
      const auto rows = find_glyph(fonts, u, height, c >= halve_from && c <= halve_to);
      if (!rows) {
        char code[24];
        std::snprintf(code, sizeof code, " %02X (U+%04X)", c, unsigned(u));
        missing += code;
        continue;
      }
      body += "   ";
      for (auto r : *rows) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02x,", r);
        body += hex;
      }
      char comment[32];
      std::snprintf(comment, sizeof comment, "  // %02X\n", c);
      body += comment;
    }

    if (!missing.empty()) {
      std::fprintf(stderr, "psf_font_to_cpp: no font has a glyph for%s\n", missing.c_str());
      return 1;
    }

    std::ofstream out(out_path);
    out << "// Generated at build time by tools/psf_font_to_cpp from Linux console fonts.\n"
        << "#include \"screen/font.h\"\n\n"
        << "namespace kitpc {\n\nnamespace {\n"
        << "const std::uint8_t " << name << "_glyphs[256 * " << height << "] = {\n"
        << body << "};\n}  // namespace\n\n"
        << "const Font& " << name << "() {\n"
        << "  static const Font font{8, " << height << ", " << name << "_glyphs};\n"
        << "  return font;\n}\n\n}  // namespace kitpc\n";
    if (!out) throw std::runtime_error(out_path + ": cannot write");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "psf_font_to_cpp: %s\n", e.what());
    return 1;
  }
  return 0;
}
