// DOS's program execution (function 4Bh) and the child's return code (4Dh):
// a program that DOS sees on a disk is logged and, where --exec names a host
// command for it, that command runs in its place. Nothing found on a DOS
// disk is ever run on the host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/beneath.h"
#include "dos/dos_error.h"

namespace kitpc {

// The host command run when a DOS program of the file `name` is executed
// (a name without an extension: of any extension), the program's arguments
// appended.
struct DosProgramSetup {
  std::string name;
  std::vector<std::string> command;
};

// What DOS hands over for a program it executes.
struct DosProgram {
  std::string dos_path;  // C:\DIR\NAME.EXE
  std::string tail;      // the command tail's text
  // The host's form of an argument (a DOS path becomes a host path where it
  // has one), the working directory for the command, and where the child's
  // standard output and error go (none: nowhere).
  std::function<std::string(const std::string&)> host_argument;
  std::function<HostFd()> directory;
  std::function<void(std::string_view)> output, error;
};

class DosPrograms {
 public:
  explicit DosPrograms(std::vector<DosProgramSetup> programs) : programs_(std::move(programs)) {}

  DosError execute(const DosProgram& program);
  // The return code of the last program executed, once, as DOS gives it.
  std::uint16_t take_return_code();

  std::function<void(const std::string&)> note;
  std::function<void()> waiting;

 private:
  std::vector<DosProgramSetup> programs_;
  std::uint16_t return_code_ = 0;
};

}  // namespace kitpc
