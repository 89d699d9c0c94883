// A disk made in the test's own directory, and DOS calls on it as the
// programs make them, each giving its DOS error code.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/int21.h"

namespace dostest {

namespace fs = std::filesystem;

inline void write_host(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_host(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh directory under the test's private TMPDIR.
inline fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// DOS calls on a DosFiles, each one function with its registers.
struct Dos {
  kitpc::DosFiles& files;
  std::string console;  // what went to CON

  explicit Dos(kitpc::DosFiles& f) : files(f) {
    files.console_write = [this](std::string_view text) { console += text; };
  }

  kitpc::DosCall call(std::uint16_t ax, const char* name = nullptr, std::uint16_t bx = 0, std::uint16_t cx = 0,
                      std::uint16_t dx = 0) {
    kitpc::DosCall c;
    c.ax = ax;
    c.bx = bx;
    c.cx = cx;
    c.dx = dx;
    c.ds_dx = const_cast<char*>(name);
    kitpc::dos_call(files, c);
    return c;
  }
  static int error(const kitpc::DosCall& c) { return c.carry ? c.ax : 0; }

  // Open (mode 0-2) or create: the handle, or minus the error.
  int open(const std::string& name, int mode = 0) {
    const kitpc::DosCall c = call(static_cast<std::uint16_t>(0x3D00 | mode), name.c_str());
    return c.carry ? -c.ax : c.ax;
  }
  int create(const std::string& name, std::uint16_t attrib = 0) {
    const kitpc::DosCall c = call(0x3C00, name.c_str(), 0, attrib);
    return c.carry ? -c.ax : c.ax;
  }
  int close(int h) { return error(call(0x3E00, nullptr, static_cast<std::uint16_t>(h))); }
  // Writes `text`: the count written, or minus the error.
  int write(int h, const std::string& text) {
    kitpc::DosCall c;
    c.ax = 0x4000;
    c.bx = static_cast<std::uint16_t>(h);
    c.cx = static_cast<std::uint16_t>(text.size());
    c.ds_dx = const_cast<char*>(text.data());
    kitpc::dos_call(files, c);
    return c.carry ? -c.ax : c.ax;
  }
  // Reads up to `count`: the bytes read; `err` the error.
  std::string read(int h, std::size_t count, int* err = nullptr) {
    std::string buffer(count, '\0');
    kitpc::DosCall c;
    c.ax = 0x3F00;
    c.bx = static_cast<std::uint16_t>(h);
    c.cx = static_cast<std::uint16_t>(count);
    c.ds_dx = buffer.data();
    kitpc::dos_call(files, c);
    if (err) *err = error(c);
    buffer.resize(c.carry ? 0 : c.ax);
    return buffer;
  }
  std::string read_file(const std::string& name) {
    const int h = open(name);
    if (h < 0) return "error " + std::to_string(-h);
    std::string text = read(h, 60000);
    close(h);
    return text;
  }
  int path_call(std::uint16_t ax, const std::string& name) { return error(call(ax, name.c_str())); }
  int mkdir(const std::string& name) { return path_call(0x3900, name); }
  int rmdir(const std::string& name) { return path_call(0x3A00, name); }
  int chdir(const std::string& name) { return path_call(0x3B00, name); }
  int unlink(const std::string& name) { return path_call(0x4100, name); }
  int rename(const std::string& from, const std::string& to, std::uint8_t al = 0) {
    kitpc::DosCall c;
    c.ax = static_cast<std::uint16_t>(0x5600 | al);
    c.ds_dx = const_cast<char*>(from.c_str());
    c.es_di = const_cast<char*>(to.c_str());
    kitpc::dos_call(files, c);
    return error(c);
  }
  std::string getcwd(int drive = 0) {
    char buffer[64] = {};
    kitpc::DosCall c;
    c.ax = 0x4700;
    c.dx = static_cast<std::uint16_t>(drive);
    c.ds_si = buffer;
    kitpc::dos_call(files, c);
    return c.carry ? "error " + std::to_string(c.ax) : buffer;
  }
  // Every name a search finds, "NAME:attrib", or "error N" when the first fails.
  std::vector<std::string> find(const std::string& pattern, std::uint16_t attrib) {
    kitpc::DosFoundEntry found{};
    kitpc::DosCall set;
    set.ax = 0x1A00;
    set.ds_dx = &found;
    kitpc::dos_call(files, set);
    std::vector<std::string> names;
    kitpc::DosCall c = call(0x4E00, pattern.c_str(), 0, attrib);
    if (c.carry) return {"error " + std::to_string(c.ax)};
    while (!c.carry) {
      char attr[8];
      std::snprintf(attr, sizeof attr, ":%02x", found.attrib);
      names.push_back(std::string(found.name) + attr);
      c = call(0x4F00);
    }
    EXPECT_EQ(c.ax, kitpc::dos_no_more_files);
    return names;
  }
};

}  // namespace dostest
