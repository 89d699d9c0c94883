// jogmotor: one full step per key, - right and + left; the first key only
// starts the exercise, and every key writes the current pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_run.h"

using kittest::run_kit;
using Outs = std::vector<std::string>;

TEST(Jogmotor, KeysStepThroughTheTable) {
  struct Case {
    const char* what;
    const char* keys;  // typed one every 100 ms after the first, ignored key
    Outs outs;
  };
  const Case cases[] = {
      {"- - + and Esc", "--+\x1b", {"0006", "000c", "0006", "0006", "0000"}},
      {"+ from the start wraps to the last pattern", "+\x1b", {"0009", "0009", "0000"}},
      {"- wraps past the end", "----\x1b", {"0006", "000c", "0009", "0003", "0003", "0000"}},
      {"another key writes the pattern again", "z-z\x1b", {"0003", "0006", "0006", "0006", "0000"}},
  };
  for (const Case& c : cases) {
    std::string script = "0 key -\n";  // ignored, even though it is -
    for (const char* k = c.keys; *k; ++k)
      script += "+100ms key " + (*k == '\x1b' ? std::string("Esc") : std::string(1, *k)) + "\n";
    const auto run = run_kit("jogmotor", script);
    ASSERT_EQ(run.exit_code, 0) << c.what << run.stderr_text;
    EXPECT_EQ(run.outs(), c.outs) << c.what;
  }
}

TEST(Jogmotor, StartScreenAndDirectionTexts) {
  const auto right = run_kit("jogmotor", "0 key x\n100 key -\n", {"--until", "1s"});
  EXPECT_EQ(right.exit_code, 124);
  EXPECT_EQ(right.text_at(25, 7, 27), std::string(27, '*'));
  EXPECT_EQ(right.text_at(25, 8, 27), "       Jogging Motor       ");
  EXPECT_EQ(right.text_at(25, 9, 27), "   Press + for turn Left   ");
  EXPECT_EQ(right.text_at(25, 10, 27), "   Press - for turn Right  ");
  EXPECT_EQ(right.text_at(25, 11, 27), "    Press Esc to  Exit     ");
  EXPECT_EQ(right.text_at(25, 12, 27), std::string(27, '*'));
  EXPECT_EQ(right.text_at(28, 14, 20), "  Motor Turn Right  ");

  const auto left = run_kit("jogmotor", "0 key x\n100 key -\n200 key +\n", {"--until", "1s"});
  EXPECT_EQ(left.text_at(28, 14, 20), "  Motor Turn Left   ");  // the last blank is Right's
}
