// The installer's screen on a headless machine in this process: A: (a
// floppy without the distribution) and C: are private directories, keys are pressed ahead, and the screen is looked at
// each time the installer waits for a key (its reads go through DOS
// function 07h, which a handler of the test's own on interrupt 0x21 sees
// before passing it on).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "api/the_machine.h"
#include "description.h"
#include "dos.h"
#include "questions.h"
#include "screen.h"
#include "symstr.h"

namespace screentest {

// The text screen at one moment.
struct Screen {
  std::array<std::uint8_t, 4000> cells{};
  int ch(int x, int y) const { return cells[static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2)]; }
  int attr(int x, int y) const { return cells[static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2 + 1)]; }
  std::string text(int x, int y, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(ch(x + i, y));
    return s;
  }
  std::string row(int y) const { return text(1, y, 80); }
};

Screen screen_now();

// The screens seen at each key read since the fixture started.
std::vector<Screen>& key_waits();

// Keys by the script's names, separated by blanks ("Down Ctrl-X Enter"),
// each typed when the installer waits for a key and none is waiting.
void keys(const std::string& names);
// One key for each character of `text`, typed in the same way.
void type(const std::string& text);
// Keys pressed now, ahead of any read.
void type_ahead(const std::string& names);

// The host directory that is drive C:.
std::filesystem::path drive_c();

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace screentest
