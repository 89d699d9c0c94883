#include "base/data_directory.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "base/errors.h"
#include "base/printable.h"

namespace kitpc {

std::filesystem::path kit_data_directory() {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') base = fs::path(home) / ".local" / "share";
  else throw EnvironmentError("no kit data directory: neither XDG_DATA_HOME nor HOME is set");
  const fs::path dir = base / "kit";
  std::error_code error;
  fs::create_directories(base, error);
  // The user's own: on a machine of many users no other sees or changes it.
  if (!error && fs::create_directory(dir, error)) fs::permissions(dir, fs::perms::owner_all, error);
  if (error || !fs::is_directory(dir))
    throw EnvironmentError("cannot make the kit data directory " + printable(dir.string()) + ": " +
                           (error ? error.message() : std::string("not a directory")));
  return dir;
}

namespace {
// The user's pictures folder as the desktop names it: XDG_PICTURES_DIR from
// the environment, or from user-dirs.dirs, where it is a line such as
// XDG_PICTURES_DIR="$HOME/Pictures"; empty where none is named.
std::filesystem::path named_pictures_directory() {
  if (const char* named = std::getenv("XDG_PICTURES_DIR"); named && *named == '/') return named;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return {};
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path dirs =
      (config && *config == '/' ? std::filesystem::path(config) : std::filesystem::path(home) / ".config") /
      "user-dirs.dirs";
  std::ifstream in(dirs);
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}
}  // namespace

std::filesystem::path kit_pictures_directory() {
  namespace fs = std::filesystem;
  const fs::path pictures = named_pictures_directory();
  std::error_code error;
  if (pictures.empty() || !fs::is_directory(pictures, error)) return kit_data_directory();
  const fs::path dir = pictures / "kit";
  fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir))
    throw EnvironmentError("cannot make the folder for pictures " + printable(dir.string()) + ": " +
                           (error ? error.message() : std::string("not a directory")));
  return dir;
}

namespace {
// The file this code was loaded from: the shared object that holds it
// (lib/libkitpc.so, lib/kit/kit_window.so), so that a student's exercise
// built anywhere finds the kit its library belongs to; else the executable.
std::filesystem::path own_file() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&own_file), &info) != 0 && info.dli_fname &&
      std::string_view(info.dli_fname).find(".so") != std::string_view::npos) {
    std::error_code error;
    const std::filesystem::path object = std::filesystem::canonical(info.dli_fname, error);
    if (!error) return object;
  }
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw EnvironmentError("cannot find this program's own folder: " + error.message());
  return exe;
}
}  // namespace

std::filesystem::path kit_prefix() {
  const std::filesystem::path folder = own_file().parent_path();
  if (folder.filename() == "kit" && folder.parent_path().filename() == "lib") return folder.parent_path().parent_path();
  return folder.parent_path();
}

std::filesystem::path kit_programs_directory() { return kit_prefix() / "lib" / "kit"; }

std::filesystem::path kit_share_directory() { return kit_prefix() / "share" / "kit"; }

}  // namespace kitpc
