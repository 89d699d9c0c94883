// DOS's character functions over a console of typed keys: echo, the line
// editing of buffered input, Ctrl-C, and standard input and output going
// wherever handles 0 and 1 were redirected.
#include <deque>

#include "dos_fixture.h"

namespace {

using namespace dostest;
using kitpc::DosCall;
using kitpc::DosFiles;

constexpr int ctrl_c = 0x03;
// The scan codes that follow an extended key's 0.
constexpr int f3 = 0x3D, left_arrow = 0x4B;

struct Console : ::testing::Test {
  fs::path disk = fresh_dir("dos-console");
  std::unique_ptr<DosFiles> files;
  std::deque<int> keys;
  int breaks = 0;

  Console() {
    write_host(disk / "INPUT.TXT", "ab\r\nrest");
    files = std::make_unique<DosFiles>(kitpc::DosSetup{{{'C', {disk.string()}, false, std::nullopt}}, 'C', ""});
    files->console_read = [this] {
      if (keys.empty()) return -1;  // typing ends
      const int k = keys.front();
      keys.pop_front();
      return k;
    };
    files->console_ready = [this] { return !keys.empty(); };
    files->console_flush = [this] { keys.clear(); };
    files->break_pressed = [this] { ++breaks; };
  }
  void type(const std::string& text) { keys.insert(keys.end(), text.begin(), text.end()); }
  void press(const std::vector<int>& codes) { keys.insert(keys.end(), codes.begin(), codes.end()); }

  // Function 0Ah into a buffer of `room` bytes that held `model` before:
  // the line read.
  std::string read_line(std::uint8_t room, const std::string& model = "") {
    std::vector<std::uint8_t> buffer(room + 2u, 0);
    buffer[0] = room;
    buffer[1] = static_cast<std::uint8_t>(model.size());
    std::copy(model.begin(), model.end(), buffer.begin() + 2);
    DosCall c;
    c.ax = 0x0A00;
    c.ds_dx = buffer.data();
    kitpc::dos_call(*files, c);
    EXPECT_FALSE(c.carry);
    EXPECT_EQ(buffer[2 + buffer[1]], '\r');
    return std::string(buffer.begin() + 2, buffer.begin() + 2 + buffer[1]);
  }
};

TEST_F(Console, SingleCharactersEchoOrNotAndDirectInputTellsWhenNoneIsWaiting) {
  Dos dos(*files);
  type("xy");
  EXPECT_EQ(dos.call(0x0100).al(), 'x');  // with echo
  EXPECT_EQ(dos.call(0x0800).al(), 'y');  // without
  EXPECT_EQ(dos.console, "x");

  DosCall none = dos.call(0x0600, nullptr, 0, 0, 0xFF);
  EXPECT_TRUE(none.zero);
  EXPECT_EQ(none.al(), 0);
  EXPECT_EQ(dos.call(0x0B00).al(), 0x00);
  type("k");
  EXPECT_EQ(dos.call(0x0B00).al(), 0xFF);
  DosCall got = dos.call(0x0600, nullptr, 0, 0, 0xFF);
  EXPECT_FALSE(got.zero);
  EXPECT_EQ(got.al(), 'k');
  dos.call(0x0600, nullptr, 0, 0, 'Z');  // any other DL is written
  dos.call(0x0200, nullptr, 0, 0, '!');
  EXPECT_EQ(dos.console, "xZ!");

  type("old");
  EXPECT_EQ(dos.call(0x0C08).al(), 0x1A);  // flushed first: nothing typed since
  EXPECT_TRUE(keys.empty());
}

TEST_F(Console, PrintStringStopsAtTheDollar) {
  Dos dos(*files);
  const char text[] = "Press a key\r\n$not this";
  EXPECT_EQ(dos.call(0x0900, text).al(), '$');
  EXPECT_EQ(dos.console, "Press a key\r\n");
}

TEST_F(Console, CtrlCIsABreakForTheCheckingFunctionsAndAKeyForTheOthers) {
  Dos dos(*files);
  press({ctrl_c, 'a'});
  EXPECT_EQ(dos.call(0x0800).al(), 'a');  // after the break the read starts again
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(dos.console, "^C\r\n");
  press({ctrl_c});
  EXPECT_EQ(dos.call(0x0700).al(), ctrl_c);
  press({ctrl_c});
  EXPECT_EQ(dos.call(0x0600, nullptr, 0, 0, 0xFF).al(), ctrl_c);
  EXPECT_EQ(breaks, 1);
}

TEST_F(Console, BufferedInputEditsTheLineAsDosDoes) {
  Dos dos(*files);
  const struct {
    const char* what;
    std::vector<int> keys;
    std::uint8_t room;
    std::string model, line, shown;
  } cases[] = {
      {"typed", {'d', 'i', 'r', '\r'}, 20, "", "dir", "dir\r"},
      {"backspace", {'d', 'x', 8, 'i', '\r'}, 20, "", "di", "dx\b \bi\r"},
      {"a control character shows as ^X and goes back as two", {'a', 1, 8, '\r'}, 20, "", "a", "a^A\b \b\b \b\r"},
      {"escape starts again", {'n', 'o', 27, 'y', '\r'}, 20, "", "y", "no\\\r\ny\r"},
      {"a full line rings and keeps what fits", {'a', 'b', 'c', 'd', '\r'}, 3, "", "ab", "ab\a\a\r"},
      {"F3 copies the rest of the last line", {'x', 0, f3, '\r'}, 20, "copy", "xopy", "xopy\r"},
      {"the left arrow takes one back", {'a', 'b', 0, left_arrow, '\r'}, 20, "", "a", "ab\b \b\r"},
  };
  for (const auto& c : cases) {
    dos.console.clear();
    press(c.keys);
    EXPECT_EQ(read_line(c.room, c.model), c.line) << c.what;
    EXPECT_EQ(dos.console, c.shown) << c.what;
  }
  press({'a', ctrl_c, 'b', '\r'});
  EXPECT_EQ(read_line(20), "b");  // the break ended the line typed so far
  EXPECT_EQ(breaks, 1);
}

TEST_F(Console, StandardInputAndOutputFollowTheirHandles) {
  Dos dos(*files);
  const int out = dos.create("OUT.TXT");
  const int in = dos.open("INPUT.TXT");
  ASSERT_GE(out, 0);
  ASSERT_GE(in, 0);
  ASSERT_EQ(Dos::error(dos.call(0x4600, nullptr, static_cast<std::uint16_t>(out), 1)), 0);
  ASSERT_EQ(Dos::error(dos.call(0x4600, nullptr, static_cast<std::uint16_t>(in), 0)), 0);
  EXPECT_EQ(dos.call(0x0B00).al(), 0xFF);
  EXPECT_EQ(dos.call(0x0100).al(), 'a');  // read from the file, echoed into the other
  const char text[] = "-said$";
  dos.call(0x0900, text);
  EXPECT_EQ(read_line(20), "b");
  EXPECT_EQ(dos.call(0x0800).al(), '\n');
  EXPECT_EQ(read_line(20), "rest");  // the end of the file ends the line
  EXPECT_EQ(dos.call(0x0B00).al(), 0x00);
  dos.close(out);
  EXPECT_EQ(read_host(disk / "OUT.TXT"), "a-saidb\rrest\r");
  EXPECT_EQ(dos.console, "");
}

}  // namespace
