// One floppy drive for A: and B: as a program meets it through DOS's file
// functions: naming the other letter first asks for its diskette, once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "api/the_machine.h"
#include "dos_fixture.h"
#include "io.h"

namespace {

using namespace dostest;

// One option as the environment carries it: the name, "=", the value's length in bytes, ":" and
// the value. Records are joined without a separator, so the length alone tells where a value ends:
// "floppies" with "1" gives "floppies=1:1".
std::string record(const std::string& name, const std::string& value) {
  return name + "=" + std::to_string(value.size()) + ":" + value;
}

// Gives the first 7 bytes at most, or "error N" with DOS's code, so a failed open shows in the
// comparison. The zeroed eighth byte ends the string.
std::string read_id(const char* path) {
  int h = -1;
  if (const unsigned e = _dos_open(path, 0, &h)) return "error " + std::to_string(e);
  char text[8] = {};
  unsigned done = 0;
  _dos_read(h, text, sizeof text - 1, &done);
  _dos_close(h);
  return text;
}

// Occurrences that don't overlap. `part` must not be empty, or `at` would never move on.
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

TEST(SingleFloppy, TheOtherLettersFileAsksForItsDisketteOnce) {
  const fs::path base = fresh_dir("single-floppy");
  write_host(base / "a" / "ID.TXT", "disk a");
  write_host(base / "b" / "ID.TXT", "disk b");
  write_host(base / "script", "1s key Space\n");
  const std::string options =
      record("display", "headless") + record("floppies", "1") + record("drive", "A=" + (base / "a").string()) +
      record("drive", "B=" + (base / "b").string()) + record("script", (base / "script").string());
  setenv(kitpc::options_variable, options.c_str(), 1);
  kitpc::Machine& m = kitpc::the_machine();
  const std::string prompt = "Insert diskette for drive B: and press any key when ready";
  EXPECT_EQ(read_id("A:\\ID.TXT"), "disk a");
  EXPECT_EQ(count(m.screen().dump_text(), "Insert diskette"), 0) << "A: is the drive at the start";
  EXPECT_EQ(read_id("B:\\ID.TXT"), "disk b");
  EXPECT_GE(m.now_us(), 1000000) << "the answer was the script's key at 1 s";
  // B: has the drive by now, so the single prompt counted below covers both reads.
  EXPECT_EQ(read_id("B:\\ID.TXT"), "disk b");
  EXPECT_EQ(count(m.screen().dump_text(), prompt), 1) << m.screen().dump_text();
}

}  // namespace
