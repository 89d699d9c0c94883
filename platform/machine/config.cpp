/*
 * Turns named text options into the fields of a Config, and a Config into one string and back.
 * Everything read goes through apply(), which checks a value by its option's name and throws
 * UsageError for a bad one: apply_option() calls it for single options, decode_options() for each
 * record of an encoded string. encode_options() writes records in the forms apply() reads, so an
 * option added to one needs its counterpart in the other, and a public one also its name in
 * option_names. Decoding repeats the checks, including those that look at the disk.
 */
#include "machine/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

#include "display/pixels/gif_movie.h"
#include "dos/dos_names.h"
#include "dos/fat_image.h"
#include "dos/host_command.h"
#include "ports/board_choice.h"

namespace kitpc {

namespace {
// clang-format off
constexpr std::array<std::string_view, 24> option_names = {
    "display", "board", "module",   "idle",     "script", "log",  "screen", "attrs",  "trace",
    "until",   "drive", "cd",       "readonly", "floppies", "video", "mode", "memory", "exec",
    "capacity", "machine", "bad", "record", "movie", "script-speed"};
// clang-format on
// The fastest a script plays on the real clock.
constexpr double max_script_speed = 1000;
// The largest disk --capacity takes: 2 GB.
constexpr std::int64_t max_capacity_kb = 2LL * 1024 * 1024;

// The profile's records, which only `kit` writes.
constexpr std::string_view profile_module = "program-module", profile_console = "program-console-window",
                           profile_idle = "program-idle";

int parse_int(std::string_view option, std::string_view text) {
  const std::optional<int> value = parse_integer(text);
  if (!value) throw UsageError("--" + std::string(option) + ": not a number: " + printable(text));
  return *value;
}

// The casts matter: isalpha() and toupper() are undefined for a negative char, which a byte above
// 127 can be.
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The results are the low three bits of 7F and 7E. idle_name() is the way back for the encoder.
std::uint8_t parse_idle(std::string_view option, std::string_view v) {
  if (v == "7F" || v == "7f") return 0x07;
  if (v == "7E" || v == "7e") return 0x06;
  throw UsageError(std::string(option) + ": expected 7F or 7E, not " + printable(v));
}

std::string idle_name(std::uint8_t idle_low) { return idle_low == 0x06 ? "7E" : "7F"; }

// Three tests, so that a missing path, a path that is no directory and one without permission each
// get their own message. Reading lists the directory; the execute right is needed to reach what is
// in it.
void require_directory(std::string_view option, const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) throw UsageError(std::string(option) + ": no directory " + printable(dir));
  if (!S_ISDIR(st.st_mode)) throw UsageError(std::string(option) + ": not a directory: " + printable(dir));
  if (access(dir.c_str(), R_OK | X_OK) != 0) throw UsageError(std::string(option) + ": cannot read " + printable(dir));
}

void check_movie_name(const std::string& v) {
  if (!GifMovie::supported()) throw UsageError("--movie: this kit was built without giflib, so it makes no movies");
  // The last four characters are compared in lower case, so RUN.GIF passes; a shorter name leaves
  // the extension empty and fails.
  std::string extension = v.size() >= 4 ? v.substr(v.size() - 4) : "";
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (extension != ".gif") throw UsageError("--movie: expected a file ending in .gif, not " + printable(v));
}

// The options that name one file each, with where the setting is kept.
std::string* file_option(Config& c, std::string_view name) {
  // clang-format off
  const std::pair<std::string_view, std::string Config::*> files[] = {
      {"script", &Config::script}, {"log", &Config::log},     {"screen", &Config::screen},
      {"attrs", &Config::attrs},   {"trace", &Config::trace}, {"record", &Config::record},
      {"movie", &Config::movie}};
  // clang-format on
  for (const auto& [option, member] : files)
    if (option == name) return &(c.*member);
  // A null result is no error: it sends apply() on to the options after the files.
  return nullptr;
}

// A drive's disk: a host directory, or a disk image in a regular file.
void require_disk(const std::string& disk) {
  struct stat st {};
  if (stat(disk.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    std::string error;
    // The image is opened only to see that it can be; the result is not kept.
    if (!FatImageDisk::open_file(disk, error)) throw UsageError("--drive: " + printable(disk) + ": " + error);
    return;
  }
  // Tested here as well as in require_directory(), so that the message for a missing path mentions
  // images too.
  if (stat(disk.c_str(), &st) != 0) throw UsageError("--drive: no directory or disk image " + printable(disk));
  require_directory("--drive", disk);
}

// Options that hold one value overwrite it when given again, while drive, exec and bad add to a
// list. The option names are tried in turn, and the profile's records count only with from_kit;
// without it they end as unknown options.
void apply(Config& c, std::string_view name, std::string_view value, bool from_kit) {
  const std::string v(value);
  if (name == "display") {
    if (v == "window") c.display = DisplayKind::window;
    else if (v == "terminal") c.display = DisplayKind::terminal;
    else if (v == "headless") c.display = DisplayKind::headless;
    else throw UsageError("--display: expected window, terminal or headless, not " + printable(v));
  } else if (name == "board") {
    if (!parse_board_choice(v)) throw UsageError("--board: expected " + board_forms() + ", not " + printable(v));
    c.board = v;
  } else if (name == "module") {
    c.module = module_from_name(v);
    if (!c.module) throw UsageError("--module: expected leds, stepper, dc, clock, gate or lift, not " + printable(v));
  } else if (name == "idle") {
    c.idle_low = parse_idle("--idle", v);
  } else if (std::string* file = file_option(c, name)) {
    if (v.empty()) throw UsageError("--" + std::string(name) + ": expected a file name");
    if (name == "movie") check_movie_name(v);
    *file = v;
  } else if (name == "script-speed") {
    // Text that is no number becomes 0 and fails the same range test. The test is written as
    // !(speed > 0) so that a NaN fails it too.
    const double speed = parse_decimal(v).value_or(0);
    if (!(speed > 0) || speed > max_script_speed)
      throw UsageError("--script-speed: expected a number above 0 and at most 1000, not " + printable(v));
    c.script_speed = speed;
  } else if (name == "until") {
    try {
      c.until_us = parse_time(v);
    } catch (const UsageError& e) {
      throw UsageError(std::string("--until: ") + e.what());
    }
  } else if (name == "drive") {
    if (v.size() < 2 || v[1] != '=' || !is_letter(v[0]))
      throw UsageError("--drive: expected L=DISK[,DISK...] (directories or images), not " + printable(v));
    // The letter is stored in upper case, so c=/a and C=/b count as the same drive and the second
    // is refused. Several disks for one drive go into a single value, as in C=/a,/b.
    DriveOption drive{upper(v[0]), {}};
    for (const DriveOption& d : c.drives)
      if (d.letter == drive.letter) throw UsageError(std::string("--drive: drive ") + drive.letter + ": given twice");
    std::string_view dirs = std::string_view(v).substr(2);
    while (!dirs.empty()) {
      const std::size_t comma = dirs.find(',');
      // Without a further comma the length is npos, and substr() takes all that is left.
      const std::string dir(dirs.substr(0, comma));
      if (dir.empty()) throw UsageError("--drive: an empty directory in " + printable(v));
      require_disk(dir);
      drive.disks.push_back(dir);
      if (comma == std::string_view::npos) break;
      dirs.remove_prefix(comma + 1);
      // After "C=/a," nothing is left and the loop would end quietly, so the trailing comma is
      // caught here.
      if (dirs.empty()) throw UsageError("--drive: an empty directory in " + printable(v));
    }
    c.drives.push_back(std::move(drive));
  } else if (name == "cd") {
    // Takes C: and C:\DIR but not C:DIR, which in DOS means a path from that drive's current
    // directory.
    const bool rooted = v.size() == 2 || (v.size() > 2 && (v[2] == '\\' || v[2] == '/'));
    if (v.size() < 2 || !is_letter(v[0]) || v[1] != ':' || !rooted)
      throw UsageError("--cd: expected L:[\\DIR], not " + printable(v));
    std::string dir = v.size() > 3 ? v.substr(3) : "";
    for (char& ch : dir)
      if (ch == '/') ch = '\\';
    c.cd_drive = upper(v[0]);
    c.cd_dir = dir;
  } else if (name == "readonly") {
    if (v.size() != 1 || !is_letter(v[0])) throw UsageError("--readonly: expected a drive letter, not " + printable(v));
    // Each letter is added once, so a repeated option changes nothing.
    if (c.readonly.find(upper(v[0])) == std::string::npos) c.readonly += upper(v[0]);
  } else if (name == "floppies") {
    const int n = parse_int(name, v);
    if (n < 0 || n > 2) throw UsageError("--floppies: expected 0, 1 or 2, not " + printable(v));
    c.floppies = n;
  } else if (name == "video") {
    if (v != "vga" && v != "ega" && v != "cga" && v != "mda")
      throw UsageError("--video: expected vga, ega, cga or mda, not " + printable(v));
    c.video = v;
  } else if (name == "machine") {
    if (v != "pc" && v != "compaq") throw UsageError("--machine: expected pc or compaq, not " + printable(v));
    c.machine = v;
  } else if (name == "mode") {
    c.mode = parse_int(name, v);
  } else if (name == "memory") {
    const int kb = parse_int(name, v);
    if (kb <= 0 || kb > 640) throw UsageError("--memory: expected 1 to 640 KB, not " + printable(v));
    c.memory_kb = kb;
  } else if (name == "exec") {
    const std::size_t eq = v.find('=');
    // Both sides must be there. The first = splits them, so the command may hold more.
    if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
      throw UsageError("--exec: expected NAME=COMMAND, not " + printable(v));
    if (!dos_name(std::string_view(v).substr(0, eq)))
      throw UsageError("--exec: not a DOS file name: " + printable(v.substr(0, eq)));
    // The words are only checked here; the command is stored as it was written.
    if (!command_words(std::string_view(v).substr(eq + 1)))
      throw UsageError("--exec: no command, or an unbalanced quote, in " + printable(v.substr(eq + 1)));
    c.exec.push_back({v.substr(0, eq), v.substr(eq + 1)});
  } else if (name == "bad") {
    const bool rooted = v.size() > 3 && is_letter(v[0]) && v[1] == ':' && (v[2] == '\\' || v[2] == '/');
    if (!rooted) throw UsageError("--bad: expected L:\\PATH, not " + printable(v));
    // Each part a DOS name, as DOS's own paths are: a path it could never
    // open would never fail.
    std::string path = std::string(1, upper(v[0])) + ":";
    std::string_view rest = std::string_view(v).substr(3);
    for (;;) {
      // Either slash separates the parts, and they are joined again with backslashes, so C:\A/B
      // and C:\A\B are stored alike. The last part has no separator after it and ends the loop.
      const std::size_t cut = rest.find_first_of("\\/");
      const std::optional<std::string> part = dos_name(rest.substr(0, cut));
      if (!part)
        throw UsageError("--bad: not a DOS path: " + printable(v) + " (each part an 8.3 name, one backslash between)");
      path += "\\" + *part;
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    c.bad.push_back(path);
  } else if (name == "capacity") {
    // A value that is too short or not a number gives 0, which the range test below refuses.
    // C=32768 gives drive C 32768 KB.
    const int kb = v.size() > 2 ? parse_integer(std::string_view(v).substr(2)).value_or(0) : 0;
    if (v.size() < 3 || v[1] != '=' || !is_letter(v[0]) || kb <= 0 || kb > max_capacity_kb)
      throw UsageError("--capacity: expected L=KB, 1 to " + std::to_string(max_capacity_kb) + " KB, not " +
                       printable(v));
    // A later capacity for the same letter replaces the earlier one, where a second drive option
    // is an error.
    std::erase_if(c.capacity, [&](const CapacityOption& o) { return o.letter == upper(v[0]); });
    c.capacity.push_back({upper(v[0]), kb});
  } else if (from_kit && name == profile_module) {
    c.profile.module = module_from_name(v);
    if (!c.profile.module) throw UsageError("malformed " + std::string(options_variable) + ": module " + printable(v));
  } else if (from_kit && name == profile_console) {
    if (v != "1") throw UsageError("malformed " + std::string(options_variable));
    c.profile.console_window = true;
  } else if (from_kit && name == profile_idle) {
    c.profile.idle_low = parse_idle(options_variable, v);
  } else {
    throw UsageError("unknown option --" + printable(name));
  }
}

// Writes one record, NAME=LENGTH:VALUE, such as board=3:sim. The length in bytes tells the reader
// where the value ends, so a value may hold =, : or a newline without quoting, and records need no
// separator.
void put(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += '=';
  out += std::to_string(value.size());
  out += ':';
  out += value;
}
}  // namespace

bool is_pc_option(std::string_view name) {
  for (auto n : option_names)
    if (n == name) return true;
  return false;
}

std::span<const std::string_view> pc_option_names() { return option_names; }

void apply_option(Config& config, std::string_view name, std::string_view value) {
  apply(config, name, value, /*from_kit=*/false);
}

// Settings that are unset or empty are left out, and the decoder's fresh Config keeps its own
// defaults for them. Options that can hold several values give one record for each.
std::string encode_options(const Config& c) {
  std::string out;
  switch (c.display) {
    case DisplayKind::window: put(out, "display", "window"); break;
    case DisplayKind::terminal: put(out, "display", "terminal"); break;
    case DisplayKind::headless: put(out, "display", "headless"); break;
    // These two have no name that apply() accepts, so nothing is written and the decoded display
    // stays at its default.
    case DisplayKind::automatic:
    case DisplayKind::web: break;
  }
  put(out, "board", c.board);
  if (c.module) put(out, "module", module_name(*c.module));
  if (c.idle_low) put(out, "idle", idle_name(*c.idle_low));
  // clang-format off
  const std::pair<std::string_view, const std::string*> files[] = {
      {"script", &c.script}, {"log", &c.log},     {"screen", &c.screen},
      {"attrs", &c.attrs},   {"trace", &c.trace}, {"record", &c.record}, {"movie", &c.movie}};
  // clang-format on
  for (const auto& [name, file] : files)
    if (!file->empty()) put(out, name, *file);
  if (c.script_speed != 1) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", c.script_speed);  // exact: it reads back as the same double
    put(out, "script-speed", text);
  }
  if (c.until_us) {
    // Milliseconds with three decimals: exact for every time up to the longest.
    char text[40];
    // The remainder is padded to three digits: 1005 us gives 1.005ms, where an unpadded 5 would
    // read as 1.5ms.
    std::snprintf(text, sizeof text, "%lld.%03lldms", static_cast<long long>(*c.until_us / 1000),
                  static_cast<long long>(*c.until_us % 1000));
    put(out, "until", text);
  }
  for (const DriveOption& d : c.drives) {
    std::string value = std::string(1, d.letter) + "=";
    // The disks go back into one comma list, because apply() refuses a second record for the same
    // letter.
    for (std::size_t i = 0; i < d.disks.size(); ++i) value += (i ? "," : "") + d.disks[i];
    put(out, "drive", value);
  }
  if (c.cd_drive) put(out, "cd", std::string(1, *c.cd_drive) + ":\\" + c.cd_dir);
  // apply() takes a single letter at a time, so "CD" becomes two records.
  for (const char letter : c.readonly) put(out, "readonly", std::string(1, letter));
  if (c.floppies) put(out, "floppies", std::to_string(*c.floppies));
  if (!c.video.empty()) put(out, "video", c.video);
  if (c.mode) put(out, "mode", std::to_string(*c.mode));
  if (!c.machine.empty()) put(out, "machine", c.machine);
  if (c.memory_kb) put(out, "memory", std::to_string(*c.memory_kb));
  for (const ExecOption& e : c.exec) put(out, "exec", e.name + "=" + e.command);
  for (const CapacityOption& o : c.capacity)
    put(out, "capacity", std::string(1, o.letter) + "=" + std::to_string(o.kb));
  for (const std::string& bad : c.bad) put(out, "bad", bad);
  if (c.profile.module) put(out, profile_module, module_name(*c.profile.module));
  if (c.profile.console_window) put(out, profile_console, "1");
  if (c.profile.idle_low) put(out, profile_idle, idle_name(*c.profile.idle_low));
  return out;
}

// Reads the records in order and cuts each off the front of the view until nothing is left. A
// broken record throws the one malformed error; a well-formed record with a bad value throws
// apply()'s own message.
Config decode_options(std::string_view encoded) {
  const UsageError malformed("malformed " + std::string(options_variable));
  Config config;
  while (!encoded.empty()) {
    const std::size_t eq = encoded.find('=');
    if (eq == std::string_view::npos || eq == 0) throw malformed;
    const std::string_view name = encoded.substr(0, eq);
    // Names are made of small letters and hyphens only, so a length that is off by a little tends
    // to be noticed at the next record.
    for (const char ch : name)
      if (!(ch >= 'a' && ch <= 'z') && ch != '-') throw malformed;
    encoded.remove_prefix(eq + 1);
    const std::size_t colon = encoded.find(':');
    // At most nine digits, so the length is below 1000000000 and fits a size_t of 32 bits.
    if (colon == std::string_view::npos || colon == 0 || colon > 9) throw malformed;
    std::size_t length = 0;
    auto [end, ec] = std::from_chars(encoded.data(), encoded.data() + colon, length);
    // from_chars() stops at the first character that is no digit, so the end must be the colon:
    // "3x:" is refused.
    if (ec != std::errc() || end != encoded.data() + colon) throw malformed;
    encoded.remove_prefix(colon + 1);
    // Compared after the colon is cut off, so the length is held against the value's bytes alone;
    // substr() would otherwise shorten the value silently.
    if (length > encoded.size()) throw malformed;
    apply(config, name, encoded.substr(0, length), /*from_kit=*/true);
    encoded.remove_prefix(length);
  }
  return config;
}

}  // namespace kitpc
