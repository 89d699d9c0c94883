// The customiser's screen layer and menus in the test process: a headless
// machine whose display, each time the program waits for a key, takes a
// picture of the text screen and then presses the next batch of keys; and
// a settings store loaded with every known item at its factory value.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "area.h"
#include "display/display.h"
#include "dos/machine.h"
#include "menus.h"
#include "screen.h"
#include "speaker/speaker.h"
#include "zq_exe.h"

namespace menutest {

// The text screen as the program left it when it waited for a key.
struct Shot {
  std::vector<std::string> rows;                 // 25 rows of 80 bytes (CP437)
  std::vector<std::vector<std::uint8_t>> attrs;  // 25 rows of 80 attributes
  int cursor_column = 0, cursor_row = 0;         // 1-based
  std::uint8_t cursor_start = 0;

  // `length` cells from column `column` of row `row`, frame characters shown
  // as + (corners), - and | (lines), < and > (junctions).
  std::string text(int column, int row, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c) {
      const unsigned char ch =
          static_cast<unsigned char>(rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)]);
      switch (ch) {
        case 0xDA:
        case 0xBF:
        case 0xC0:
        case 0xD9: out += '+'; break;
        case 0xC4: out += '-'; break;
        case 0xB3: out += '|'; break;
        case 0xC3: out += '<'; break;
        case 0xB4: out += '>'; break;
        default: out += static_cast<char>(ch);
      }
    }
    return out;
  }
  std::string row_text(int row) const { return text(1, row, 80); }
  std::uint8_t attr(int column, int row) const {
    return attrs[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
};

inline Shot take_shot(const kitpc::TextScreen& screen) {
  Shot shot;
  for (int y = 0; y < 25; ++y) {
    std::string row;
    std::vector<std::uint8_t> attrs;
    for (int x = 0; x < 80; ++x) {
      row += static_cast<char>(screen.character(x, y));
      attrs.push_back(screen.attribute(x, y));
    }
    shot.rows.push_back(row);
    shot.attrs.push_back(attrs);
  }
  shot.cursor_column = screen.cursor_x() + 1;
  shot.cursor_row = screen.cursor_y() + 1;
  shot.cursor_start = screen.cursor_start();
  return shot;
}

struct OutOfKeys : std::runtime_error {
  OutOfKeys() : std::runtime_error("the program waits for a key the test did not give") {}
};

// At the n-th wait for a key: the picture, then batch n pressed. Batches
// are key names as scripts write them, separated by blanks; a word
// "text:ABC" types its characters.
class KeyFeeder final : public kitpc::Display {
 public:
  explicit KeyFeeder(std::vector<std::string> batches) : batches_(std::move(batches)) {}
  void pump() override {}
  void wait(std::int64_t deadline_us, bool wake_on_input) override {
    auto& clock = static_cast<kitpc::VirtualClock&>(dostest::machine().clock());
    if (!wake_on_input) {
      if (deadline_us != forever) clock.advance_to(deadline_us);
      return;
    }
    shots.push_back(take_shot(frame().text()));
    if (on_wait) on_wait(static_cast<int>(next_));
    if (next_ >= batches_.size()) throw OutOfKeys();
    std::istringstream words(batches_[next_++]);
    std::string word;
    while (words >> word) {
      if (word.rfind("text:", 0) == 0) {
        for (const char c : word.substr(5)) press(std::string(1, c));
      } else {
        press(word);
      }
    }
  }
  std::vector<Shot> shots;
  // Called at each wait with its number, after the picture.
  std::function<void(int)> on_wait;

 private:
  void press(const std::string& name) {
    const std::optional<kitpc::Key> key = kitpc::key_from_name(name);
    if (!key) throw std::invalid_argument("no key " + name);
    input().key(*key);
  }
  std::vector<std::string> batches_;
  std::size_t next_ = 0;
};

// The tones the program sounds, with the virtual time of each.
class ToneRecorder final : public kitpc::SpeakerOutput {
 public:
  void tone(unsigned hz) override { events.push_back({dostest::machine().now_us(), static_cast<int>(hz)}); }
  void silence() override { events.push_back({dostest::machine().now_us(), 0}); }
  struct Event {
    std::int64_t time_us;
    int hz;  // 0: silence
  };
  std::vector<Event> events;
};

// A fresh machine screen in text mode `mode`, the interface of that mode,
// every known item loaded at its factory value and the menu tree built.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override { start(3); }

  void start(int mode, const std::set<int>& absent_config = {}, const std::set<int>& absent_iface = {}) {
    dostest::call(0x10, static_cast<std::uint16_t>(mode));
    zq::select_interface(mode);
    zq::settings = zq::Settings{};
    for (const int code : zqexe::known_iface_codes()) {
      if (absent_iface.count(code)) continue;
      const std::vector<std::uint8_t> block = zqexe::factory_iface_block(code);
      std::copy(block.begin(), block.end(), zq::settings.iface[static_cast<std::size_t>(code)].begin());
      zq::settings.iface_present[static_cast<std::size_t>(code)] = code != zq::table_code;
    }
    for (const int code : zqexe::known_config_codes()) {
      if (absent_config.count(code)) continue;
      const std::vector<std::uint8_t> value = zqexe::factory_config_value(code);
      std::copy(value.begin(), value.end(), zq::settings.config[static_cast<std::size_t>(code)].begin());
      zq::settings.config_present[static_cast<std::size_t>(code)] = true;
      zq::settings.config_size[static_cast<std::size_t>(code)] = static_cast<std::int16_t>(value.size());
    }
    zq::clear_screen();
    zq::build_menu_tree();
  }

  // The program's next waits for keys get these batches.
  KeyFeeder& feed(std::vector<std::string> batches) {
    kitpc::Keyboard& keyboard = dostest::machine().keyboard();
    while (keyboard.waiting()) keyboard.next_code();  // none left over from the last run
    auto feeder = std::make_unique<KeyFeeder>(std::move(batches));
    KeyFeeder& kept = *feeder;
    dostest::machine().attach_display(std::move(feeder));
    return kept;
  }

  Shot now() const { return take_shot(dostest::machine().screen()); }

  std::span<std::uint8_t> config(int code) { return zq::config_slot(code); }
  std::span<std::uint8_t> iface(int code) { return zq::iface_block(code); }
  void set_text(int code, const std::string& text) { zq::store_slot_text(config(code), text); }
  std::string text_of(int code) { return zq::slot_text(config(code), 128); }
};

}  // namespace menutest
