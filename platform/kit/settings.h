// The settings of a run of `kit`: the lab's file, then the user's, then the
// command line, each a list of (key, value) whose keys are the long
// options. A key given in a later place replaces every value of that key
// from the earlier ones (a user's --drive replaces the lab's drives).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "machine/config.h"

namespace kitpc {

struct Setting {
  std::string key, value;
  std::string origin;  // "/etc/kit/kit.conf line 3", "the command line"
};

// The lab's settings file: $KIT_LAB_SETTINGS where set (to try a lab's
// settings out), otherwise /etc/kit/kit.conf.
std::filesystem::path lab_settings_file();
// The user's: $XDG_CONFIG_HOME/kit/kit.conf, or ~/.config/kit/kit.conf;
// empty where neither XDG_CONFIG_HOME nor HOME says where.
std::filesystem::path user_settings_file();

// Whether `key` is a setting: an option of the virtual PC, board-file or
// exercises.
bool is_setting(std::string_view key);

// The settings of a file of `key = value` lines (blank lines and lines
// starting with # are skipped); none when there is no such file. Throws
// UsageError naming the file and the line for a bad line, an unknown key or
// a bad value, and for a file that is there but cannot be read.
std::vector<Setting> read_settings_file(const std::filesystem::path& file);

// The settings in force: of each key, the values of the last place that
// gives it (places in order, lowest first).
std::vector<Setting> settings_in_force(const std::vector<std::vector<Setting>>& places);

// Takes the settings into `config` in their order; a bad value is reported
// with where it came from (but from the command line as the option alone).
// board-file chooses the simulated board's file where --board names none:
// "user" (one board per user, the default), "login" (one per login,
// $XDG_RUNTIME_DIR/kit-board-$XDG_SESSION_ID, for a lab whose students
// share an account) or a FILE (a path with a /).
void apply_settings(Config& config, const std::vector<Setting>& settings);

// The folder of the user's own exercises: the setting `exercises` in force
// (a folder: /PATH, ~/PATH, or on the command line also a path from the
// current folder), else ~/kit-exercises. Throws UsageError where HOME is
// needed and not set.
std::filesystem::path exercise_folder(const std::vector<Setting>& in_force);

// What --show-settings prints: the files read, then each setting in force
// with where it came from, and what a later place replaced.
std::string describe_settings(const std::vector<std::vector<Setting>>& places,
                              const std::vector<std::filesystem::path>& files);

}  // namespace kitpc
