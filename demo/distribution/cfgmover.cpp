// CFGMOVER.EXE of the demo distribution, as a host command that the demo
// machine runs for it: moves the installer's choices into ZQ.EXE's
// installation area through the customiser's own area code, so that
// `kit zqinst` afterwards shows them.
//
//   cfgmover HANDOVER ZQ.EXE [/os]   the hand-over file of the installer:
//                                    include, library and product directory,
//                                    then option letters (memory model t s c
//                                    m l h, floating point e 8 o) before the
//                                    closing "s" (save), "e" (exit), "Done."
//   cfgmover OLD.EXE NEW.EXE         an update: every setting of the old
//                                    executable that the new one has too
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "api/the_machine.h"
#include "area.h"
#include "io.h"
#include "machine/config.h"
#include "screen.h"

namespace {

namespace fs = std::filesystem;

// A headless machine whose drives C: and D: are the two executables'
// directories; gives the DOS names of `files` on it.
std::vector<std::string> machine_for(const std::vector<fs::path>& files) {
  kitpc::Config config;
  config.display = kitpc::DisplayKind::headless;
  std::vector<std::string> names;
  char letter = 'C';
  for (const fs::path& file : files) {
    const fs::path absolute = fs::absolute(file);
    config.drives.push_back({letter, {absolute.parent_path().string()}});
    names.push_back(std::string(1, letter) + ":\\" + absolute.filename().string());
    ++letter;
  }
  setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1);
  kitpc::the_machine();
  return names;
}

void load(const std::string& name) {
  zq::settings = zq::Settings{};
  zq::settings.name = name;
  zq::transfer_settings(zq::Direction::load);
}

void set_text(int code, const std::string& text) {
  if (zq::config_present(code)) zq::store_slot_text(zq::config_slot(code), text);
}

void set_number(int code, int value) {
  const std::span<std::uint8_t> slot = zq::config_slot(code);
  if (slot.empty() || !zq::config_present(code)) return;
  std::fill(slot.begin(), slot.end(), 0);
  slot[0] = static_cast<std::uint8_t>(value);
}

int hand_over(const fs::path& handover, const fs::path& executable) {
  std::ifstream in(handover, std::ios::binary);
  if (!in) {
    std::cerr << "CFGMOVER: cannot read " << handover.string() << "\n";
    return 1;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "Done.") break;
    lines.push_back(line);
  }
  // The last two letters save and leave; before them the choices.
  if (lines.size() < 5 || lines[lines.size() - 2] != "s" || lines.back() != "e") {
    std::cerr << "CFGMOVER: " << handover.string() << " is not a hand-over file of the installer\n";
    return 1;
  }
  load(machine_for({executable})[0]);
  set_text(301, lines[0]);  // include directories
  set_text(302, lines[1]);  // library directories
  set_text(320, lines[2]);  // the Vexel C directory
  for (std::size_t i = 3; i + 2 < lines.size(); ++i) {
    static const std::string models = "tsmclh", points = "oe8";  // the customiser's order
    const std::string& letter = lines[i];
    if (letter.size() != 1) continue;
    if (const std::size_t m = models.find(letter[0]); m != std::string::npos) set_number(8, static_cast<int>(m));
    else if (const std::size_t p = points.find(letter[0]); p != std::string::npos) set_number(202, static_cast<int>(p));
  }
  zq::transfer_settings(zq::Direction::save);
  return 0;
}

int carry_over(const fs::path& old_executable, const fs::path& new_executable) {
  const std::vector<std::string> names = machine_for({old_executable, new_executable});
  load(names[0]);
  static zq::Settings old;
  old = zq::settings;
  _dos_close(zq::settings.handle);
  load(names[1]);
  for (int code = 1; code <= zq::iface_code_count; ++code)
    if (old.iface_present[code] && zq::settings.iface_present[code]) zq::settings.iface[code] = old.iface[code];
  for (int code = 0; code <= zq::max_config_code; ++code)
    if (old.config_present[code] && zq::settings.config_present[code]) zq::settings.config[code] = old.config[code];
  zq::transfer_settings(zq::Direction::save);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << "usage: cfgmover HANDOVER ZQ.EXE [/os]  or  cfgmover OLD.EXE NEW.EXE\n"
                 "The demo's CFGMOVER.EXE: writes the installer's choices (or an old\n"
                 "executable's settings) into ZQ.EXE's installation area.\n";
    return 0;
  }
  // A DOS switch such as /os (save and leave) after the file names; host
  // paths begin with '/' too, but have more of them.
  if (!args.empty() && args.back().size() <= 4 && args.back()[0] == '/' &&
      args.back().find('/', 1) == std::string::npos)
    args.pop_back();
  if (args.size() != 2) {
    std::cerr << "CFGMOVER: expected a hand-over file and an executable, or two executables\n";
    return 1;
  }
  const fs::path first = args[0], second = args[1];
  std::string extension = first.extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".EXE" ? carry_over(first, second) : hand_over(first, second);
}
