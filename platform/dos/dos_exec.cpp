// DOS's program execution (function 4Bh) and the child's return code (4Dh):
// a program that DOS sees on a disk is logged and, where --exec names a host
// command for it, that command runs in its place. Nothing found on a DOS
// disk is ever run on the host.
#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/printable.h"
#include "dos/dos_files.h"
#include "dos/host_command.h"

namespace kitpc {

namespace {

constexpr std::size_t max_tail = 126;  // the command tail's text, without its CR

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Whether --exec's NAME is this program's file name: the whole name, or
// the name before the extension when NAME has none.
bool names_program(const std::string& name, const std::string& file) {
  if (name.find('.') != std::string::npos) return same_name(name, file);
  return same_name(name, std::string_view(file).substr(0, file.find('.')));
}

std::vector<std::string> tail_words(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < tail.size()) {
    const std::size_t start = tail.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(tail.find_first_of(" \t", start), tail.size());
    words.emplace_back(tail.substr(start, end - start));
    at = end;
  }
  return words;
}

DosError exec_error(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return dos_file_not_found;
    case ENOMEM: return dos_insufficient_memory;
    default: return dos_access_denied;
  }
}

}  // namespace

std::string DosFiles::host_argument(const std::string& word) {
  const std::size_t at = word.size() >= 4 && word[0] == '/' && std::isalpha(static_cast<unsigned char>(word[1])) &&
                                 word[3] == ':'
                             ? 2
                             : 0;
  const std::string_view path = std::string_view(word).substr(at);
  if (path.size() < 2 || path[1] != ':') return word;
  const Drive* d = drive(path[0]);
  if (!d || d->inserted < 0) return word;
  Resolved r;
  const std::string dos_path(path);
  if (resolve(dos_path.c_str(), r, /*wildcard_last=*/false, /*ask=*/false) != dos_ok || r.device) return word;
  std::string host = r.drive->root_path;
  if (!r.root()) host += "/" + host_path(r);
  return word.substr(0, at) + host;
}

HostFd DosFiles::host_directory() {
  Drive* d = drive(current_);
  if (!d || d->inserted < 0) return HostFd();
  std::string path = std::string(1, current_) + ":\\";
  for (const std::string& part : d->cwd) path += part + "\\";
  Resolved r;
  if (resolve(path.c_str(), r, false, /*ask=*/false) != dos_ok) return HostFd();
  if (!r.root() && !r.entry) return HostFd();
  return open_beneath(d->root.get(), r.root() ? "." : host_path(r), O_RDONLY | O_DIRECTORY);
}

DosError DosFiles::execute(DosCall& c) {
  if (c.al() != 0) return dos_invalid_function;  // only load and execute
  Resolved r;
  if (const DosError e = resolve(static_cast<const char*>(c.ds_dx), r)) return e;
  if (r.device || r.root() || !r.entry) return dos_file_not_found;
  if (r.entry->attrib & attr_directory) return dos_access_denied;
  std::string tail;
  if (c.command_tail) {
    const auto* bytes = static_cast<const unsigned char*>(c.command_tail);
    const std::size_t count = std::min<std::size_t>(bytes[0], max_tail);
    tail.assign(reinterpret_cast<const char*>(bytes + 1), count);
    tail = tail.substr(0, tail.find('\r'));
  }
  const std::vector<std::string> words = tail_words(tail);
  std::string line = "exec " + r.dos_dir + "\\" + r.entry->dos_name;
  for (const std::string& w : words) line += " " + w;
  if (note) note(printable(line));

  return_code_ = 0;
  const auto program = std::find_if(programs_.begin(), programs_.end(),
                                    [&](const DosProgramSetup& p) { return names_program(p.name, r.entry->dos_name); });
  if (program == programs_.end()) return dos_ok;  // it starts and ends at once

  HostRun run;
  run.argv = program->command;
  for (const std::string& w : words) run.argv.push_back(host_argument(w));
  HostFd directory = host_directory();
  if (!directory) directory = open_beneath(r.drive->root.get(), r.host_dir, O_RDONLY | O_DIRECTORY);
  run.directory = directory.get();
  // The child's output goes where the program's handles 1 and 2 go now.
  const auto sink = [this](int handle) -> std::function<void(std::string_view)> {
    const std::shared_ptr<OpenFile> file = handles_[static_cast<std::size_t>(handle)];
    if (!file || (file->device && *file->device == "NUL")) return nullptr;
    return [this, file](std::string_view text) {
      std::string bytes;
      if (file->device && *file->device == "CON") {  // the host's lines end in LF, the console's in CR LF
        for (const char ch : text) {
          if (ch == '\n') bytes += '\r';
          bytes += ch;
        }
      } else {
        bytes = text;
      }
      // Written through DOS, as the program's own writes to the handle are.
      const auto slot = std::find(handles_.begin(), handles_.end(), file);
      if (slot == handles_.end()) return;
      DosCall w;
      w.ax = 0x4000;
      w.bx = static_cast<std::uint16_t>(slot - handles_.begin());
      w.cx = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF));
      w.ds_dx = bytes.data();
      call(w);
    };
  };
  run.output = sink(1);
  run.error = sink(2);
  run.waiting = waiting;
  const std::optional<int> status = run_host_command(run);
  if (!status) {
    const int error = errno;
    std::fprintf(stderr, "kit: --exec %s: cannot run %s: %s\n", printable(program->name).c_str(),
                 printable(program->command.front()).c_str(), std::strerror(error));
    return exec_error(error);
  }
  return_code_ = static_cast<std::uint16_t>(*status & 0xFF);
  return dos_ok;
}

}  // namespace kitpc
