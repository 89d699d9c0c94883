/*
 * Finds the settings files, reads them into records of key, value and origin, and takes those into
 * a Config. Each file becomes one list; settings_in_force() merges the lists, lowest place first,
 * and exercise_folder() looks its folder up in such a merged list. A file's values are checked as
 * they are read, against a throwaway Config, so that a mistake is reported at its line;
 * apply_settings() then checks them again as it fills the run's own Config. The keys board-file
 * and exercises are handled here, and the other keys go on to apply_option().
 */
#include "kit/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "base/errors.h"
#include "base/printable.h"
#include "ports/board_store.h"

namespace kitpc {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view board_file_key = "board-file";
constexpr std::string_view exercises_key = "exercises";

// Carriage returns go too, so a file with CRLF line ends reads the same: " key \r" gives "key".
// Text with nothing else in it gives an empty string.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The slash is what marks a file, so one in the current folder has to be written ./my-board. A
// bare word is refused, which catches a misspelt user or login.
void check_board_file(std::string_view value) {
  if (value != "user" && value != "login" && value.find('/') == std::string_view::npos)
    throw UsageError("board-file: expected user, login or a file (a path with a /), not " + printable(value));
}

// A settings file names the exercise folder outright or from the home folder.
void check_exercise_folder(std::string_view value) {
  if (!value.starts_with("/") && !value.starts_with("~/") && value != "~")
    throw UsageError("exercises: expected a folder, /PATH or ~/PATH, not " + printable(value));
}

// A relative HOME is refused like a missing one, since the folder would then depend on the current
// directory.
fs::path home_folder() {
  const char* home = std::getenv("HOME");
  if (!home || *home != '/')
    throw UsageError("no folder for the exercises: HOME is not set (--exercises DIR names one)");
  return home;
}

// The board file of this login: beside the user's board, named for the
// login's session.
std::string login_board_file() {
  const char* session = std::getenv("XDG_SESSION_ID");
  if (!session || !*session)
    throw UsageError("board-file = login: this login has no session (XDG_SESSION_ID is not set)");
  // The session becomes part of a file name, so only letters, digits, _ and - pass; a slash would
  // lead into another folder. Session c2 with the runtime folder /run/user/1000 gives
  // /run/user/1000/kit-board-c2.
  for (const char* c = session; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_' && *c != '-')
      throw UsageError("board-file = login: not a session name: XDG_SESSION_ID=" + printable(session));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = runtime && *runtime ? std::string(runtime) : BoardStore::private_directory("/tmp");
  return dir + "/kit-board-" + session;
}

// Takes one setting into `config`; a bad value from a file names the file and line.
void apply_one(Config& config, const Setting& setting) {
  try {
    if (setting.key == exercises_key) return;  // kit's own, not the virtual PC's
    if (setting.key == board_file_key) {
      check_board_file(setting.value);
      // Only a board that is still plain "sim" gets a file here, so the board option must already
      // have been applied.
      if (config.board != "sim" || setting.value == "user") return;  // --board names the board
      config.board = "sim:" + (setting.value == "login" ? login_board_file() : setting.value);
    } else {
      apply_option(config, setting.key, setting.value);
    }
  } catch (const UsageError& e) {
    // What was typed on the command line needs no place before its message; a file's value does,
    // as in "/etc/kit/kit.conf:3: --video: ...".
    if (setting.origin == "the command line") throw;
    throw UsageError(setting.origin + ": " + e.what());
  }
}

}  // namespace

fs::path lab_settings_file() {
  if (const char* file = std::getenv("KIT_LAB_SETTINGS"); file && *file) return file;
  return "/etc/kit/kit.conf";
}

fs::path user_settings_file() {
  // A relative XDG_CONFIG_HOME is passed over, and HOME is tried next.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "kit" / "kit.conf";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return fs::path(home) / ".config" / "kit" / "kit.conf";
  // read_settings_file() takes this empty path as a file without settings.
  return {};
}

bool is_setting(std::string_view key) { return key == board_file_key || key == exercises_key || is_pc_option(key); }

// The last exercises value in the list wins, and an empty one counts as not given.
fs::path exercise_folder(const std::vector<Setting>& in_force) {
  std::string value;
  for (const Setting& s : in_force)
    if (s.key == exercises_key) value = s.value;
  if (value.empty()) return home_folder() / "kit-exercises";
  if (value == "~") return home_folder();
  if (value.starts_with("~/")) return home_folder() / value.substr(2);
  std::error_code error;
  // A relative path is resolved against the current folder; one that starts with / keeps its
  // place. The error_code form reports a failure without throwing.
  return fs::absolute(value, error);
}

std::vector<Setting> read_settings_file(const fs::path& file) {
  std::vector<Setting> settings;
  std::error_code error;
  if (file.empty()) return settings;
  if (!fs::exists(file, error)) {
    // A missing file, or a missing folder on the way to it, is normal and means no settings. Other
    // errors, such as a folder that may not be searched, are reported so that settings are not
    // dropped silently.
    if (!error || error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return settings;
    throw UsageError("cannot read the settings file " + printable(file.string()) + ": " + error.message());
  }
  std::ifstream in(file);
  if (!in) throw UsageError("cannot read the settings file " + printable(file.string()) + ": " + std::strerror(errno));
  Config scratch;  // each value is checked as it is read, to name its line
  std::string line;
  // The number counts blank and comment lines too, so it matches what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    const std::string origin = printable(file.string()) + ":" + std::to_string(number);
    // The first = splits the line, so a value may hold more of them: "exec = NAME=COMMAND" gives
    // the key exec and the value NAME=COMMAND. An empty key is refused here, while an empty value
    // is left to the key's own check.
    const auto eq = text.find('=');
    if (eq == std::string::npos || trimmed(std::string_view(text).substr(0, eq)).empty())
      throw UsageError(origin + ": expected key = value, not " + printable(text));
    Setting setting{trimmed(std::string_view(text).substr(0, eq)), trimmed(std::string_view(text).substr(eq + 1)),
                    origin};
    if (!is_setting(setting.key))
      throw UsageError(origin + ": unknown setting " + printable(setting.key) +
                       " (the keys are kit's long options, as kit --help lists them)");
    // kit's own two: a login's board file is found when a run needs it, not here.
    if (setting.key == board_file_key || setting.key == exercises_key) {
      try {
        if (setting.key == board_file_key) check_board_file(setting.value);
        else check_exercise_folder(setting.value);
      } catch (const UsageError& e) {
        throw UsageError(origin + ": " + e.what());
      }
    } else {
      // One scratch Config serves the whole file, so clashes between lines show up as well: a
      // second drive line for the same letter is refused at its own line.
      apply_one(scratch, setting);
    }
    settings.push_back(std::move(setting));
  }
  // getline() ends the loop at the end of the file and on a read error alike; bad() tells the
  // error apart, so half a file is not taken for a whole one.
  if (in.bad()) throw UsageError("cannot read the settings file " + printable(file.string()));
  return settings;
}

std::vector<Setting> settings_in_force(const std::vector<std::vector<Setting>>& places) {
  std::vector<Setting> in_force;
  for (const std::vector<Setting>& place : places) {
    // The place's keys are collected before anything is erased, so values repeated within one
    // place all stay. With drives C and D from the lab and only E from the user, E alone is left.
    std::set<std::string> keys;
    for (const Setting& s : place) keys.insert(s.key);
    std::erase_if(in_force, [&](const Setting& s) { return keys.contains(s.key); });
    in_force.insert(in_force.end(), place.begin(), place.end());
  }
  return in_force;
}

void apply_settings(Config& config, const std::vector<Setting>& settings) {
  // board-file after --board, whatever their order.
  for (const Setting& s : settings)
    if (s.key != board_file_key) apply_one(config, s);
  for (const Setting& s : settings)
    if (s.key == board_file_key) apply_one(config, s);
}

std::string describe_settings(const std::vector<std::vector<Setting>>& places, const std::vector<fs::path>& files) {
  std::string out = "settings files, the later over the earlier, the command line over both:\n";
  for (const fs::path& file : files) {
    std::error_code error;
    out += "  " + printable(file.string()) + (fs::exists(file, error) ? "\n" : " (none)\n");
  }
  const std::vector<Setting> in_force = settings_in_force(places);
  out += in_force.empty() ? "no settings: kit's defaults throughout (kit --help)\n"
                          : "settings in force (any other option has kit's default):\n";
  const auto line = [](const Setting& s, std::string_view note) {
    std::string text = "  " + s.key + " = " + printable(s.value);
    // Pads to column 40 so the origins line up; a longer setting still gets one space.
    text.resize(std::max<std::size_t>(text.size() + 1, 40), ' ');
    return text + "from " + s.origin + std::string(note) + "\n";
  };
  for (const Setting& s : in_force) out += line(s, "");
  // Origin is compared along with key and value, so a lab value that the user's file repeats word
  // for word is still listed as replaced.
  for (const std::vector<Setting>& place : places)
    for (const Setting& s : place)
      if (std::none_of(in_force.begin(), in_force.end(),
                       [&](const Setting& f) { return f.origin == s.origin && f.key == s.key && f.value == s.value; }))
        out += line(s, ", replaced");
  return out;
}

}  // namespace kitpc
