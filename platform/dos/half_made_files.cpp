#include "dos/half_made_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace kitpc::half_made_files {
namespace {

// A DOS path has at most 64 characters behind its drive; the host name of
// its last part is at most that long too.
constexpr std::size_t longest = 128;

struct Slot {
  std::atomic<bool> used{false};  // set last when filled, cleared first when dropped
  int directory = -1;
  char host_name[longest] = {};
  char key[longest] = {};
};
std::array<Slot, 8> slots;

}  // namespace

bool add(HostFd directory, const std::string& host_name, const std::string& key) {
  if (host_name.size() >= longest || key.size() >= longest) return false;
  drop(key);
  for (Slot& s : slots) {
    if (s.used.load()) continue;
    s.directory = directory.release();
    std::memcpy(s.host_name, host_name.c_str(), host_name.size() + 1);
    std::memcpy(s.key, key.c_str(), key.size() + 1);
    s.used.store(true);
    return true;
  }
  return false;
}

void drop(const std::string& key) {
  for (Slot& s : slots) {
    if (!s.used.load() || key != s.key) continue;
    s.used.store(false);
    ::close(s.directory);
    s.directory = -1;
  }
}

void remove_all_on_signal() {
  for (Slot& s : slots)
    if (s.used.load()) ::unlinkat(s.directory, s.host_name, 0);
}

}  // namespace kitpc::half_made_files
