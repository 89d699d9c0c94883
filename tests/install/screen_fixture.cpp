/*
 * Runs the installer's screen code in the test process, types to it and looks back at what it
 * drew. SetUp puts a handler on interrupt 0x21 that, when a new key is read, keeps a copy of the
 * text screen and presses the next queued key before passing the call on. The machine and its two
 * drive directories are made once, at first use, and shared by the tests that follow, so SetUp has
 * to put the keys, drives and symbols back to known values. TearDown fails a test that leaves keys
 * unread.
 */
#include "screen_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <sstream>

#include "keyboard/keyboard.h"
#include "machine/config.h"

namespace screentest {

namespace {

std::vector<Screen> waits;
std::deque<kitpc::Key> typed;
interrupt_handler dos_services = nullptr;
// True between the two reads of an extended key, whose first code is 0. The second read belongs to
// the same key press, so it must neither keep a screen nor type another key.
bool second_code = false;

kitpc::Machine& machine();

// At each key read the screen is kept, and the next key is typed when none
// is waiting: as a user types, after seeing the screen.
void watching_key_reads(REGS* r) {
  const bool key_read = r->h.ah == 0x07;
  if (key_read && !second_code) {
    waits.push_back(screen_now());
    if (!machine().key_waiting() && !typed.empty()) {
      machine().keyboard().press(typed.front());
      typed.pop_front();
    }
  }
  // The key has to be pressed before this call, which would otherwise wait for one.
  dos_services(r);
  if (key_read) second_code = !second_code && r->h.al == 0;
}

struct PrivateDrive {
  explicit PrivateDrive(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("install_screen_" + std::to_string(getpid())) / name) {
    std::filesystem::create_directories(path);
  }
  std::filesystem::path path;
  ~PrivateDrive() {
    // Both drives share this parent, so the first one destroyed removes both directories and the
    // second finds nothing left.
    std::error_code ignored;
    std::filesystem::remove_all(path.parent_path(), ignored);
  }
};

kitpc::Machine& machine() {
  static PrivateDrive floppy("a"), drive("c");
  static const bool configured = [] {
    kitpc::Config config;
    kitpc::apply_option(config, "display", "headless");
    kitpc::apply_option(config, "drive", "A=" + floppy.path.string());
    kitpc::apply_option(config, "drive", "C=" + drive.path.string());
    return setenv(kitpc::options_variable, kitpc::encode_options(config).c_str(), 1) == 0;
  }();
  EXPECT_TRUE(configured);
  return kitpc::the_machine();
}

kitpc::Key key_named(const std::string& name) {
  const std::optional<kitpc::Key> key = kitpc::key_from_name(name);
  EXPECT_TRUE(key) << name;
  return key.value_or(kitpc::Key{});
}

void press(const std::string& name) { typed.push_back(key_named(name)); }

}  // namespace

Screen screen_now() {
  Screen s;
  far_read(0xB800, 0, s.cells.data(), s.cells.size());
  return s;
}

std::vector<Screen>& key_waits() { return waits; }

void keys(const std::string& names) {
  std::istringstream words(names);
  for (std::string name; words >> name;) press(name);
}

void type(const std::string& text) {
  for (const char c : text) press(c == ' ' ? "Space" : std::string(1, c));
}

void type_ahead(const std::string& names) {
  std::istringstream words(names);
  // A key waiting here holds back those queued in typed until it has been read.
  for (std::string name; words >> name;) machine().keyboard().press(key_named(name));
}

std::filesystem::path drive_c() {
  machine();
  return std::filesystem::temp_directory_path() / ("install_screen_" + std::to_string(getpid())) / "c";
}

void ScreenTest::SetUp() {
  machine();
  connect_questions();
  waits.clear();
  typed.clear();
  second_code = false;
  dos_services = getvect(0x21);
  setvect(0x21, watching_key_reads);
  colour_set = 1;
  abort_flag = false;
  start_drive = 'C';
  destination_drive = 'C';
  source_drive = 'A';
  for (Symbol* symbol : description_symbols) symbol->value.reset();
  set_initial_values(description_symbols);
  ASSERT_EQ(win_init(), win_ok);
}

void ScreenTest::TearDown() {
  EXPECT_FALSE(machine().key_waiting() || !typed.empty()) << "keys left unread";
  typed.clear();
  while (machine().key_waiting()) machine().read_key();
  win_shutdown();
  status_window = description_window = nullptr;
  setvect(0x21, dos_services);
  EXPECT_EQ(recovery_depth(), -1);
}

}  // namespace screentest
