// counter: one look at the switches every 2500 ms, taken before the wait;
// a look that reads 0x3E counts one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_run.h"

using kittest::run_kit;

TEST(Counter, CountsTheLooksThatSeeSw0) {
  struct Case {
    const char* what;
    const char* script;
    const char* shown;
    std::vector<std::string> options = {};
  };
  // Looks fall at 0, 2500, 5000 ms and so on. Held for 10 s, SW0 is seen at 0, 2500, 5000 and
  // 7500, which gives 4; the look at 10000 already finds it released. SW0 clears bit 6 of the idle
  // value, so 7E becomes the 0x3E that counts, while 7F becomes 0x3F and does not.
  const Case cases[] = {
      {"held for 10 s", "0 status 0x3E\n10s status 0x7E\n20s key x\n", "[004]"},
      {"SW0 held on idle 7F reads 0x3F", "0 sw 0 down\n10s sw 0 up\n20s key x\n", "[000]", {"--idle", "7F"}},
      {"SW0 held on the idle bits it was written for", "0 sw 0 down\n10s sw 0 up\n20s key x\n", "[004]"},
      {"seen at the first look, before the wait", "0 status 0x3E\n1 status 0x7E\n5s key x\n", "[001]"},
      {"a press between two looks is missed", "100 status 0x3E\n2400 status 0x7E\n5s key x\n", "[000]"},
      {"0x3F is not 0x3E", "0 status 0x3F\n10s key x\n", "[000]"},
  };
  for (const Case& c : cases) {
    const auto run = run_kit("counter", c.script, c.options);
    ASSERT_EQ(run.exit_code, 0) << c.what << run.stderr_text;
    EXPECT_EQ(run.text_at(35, 10, 22), std::string("Counter number = ") + c.shown) << c.what;
    // The program only reads the switches; it writes nothing to the outputs.
    EXPECT_TRUE(run.outs().empty());
  }
}

TEST(Counter, Sw0OnIdle7ECountsOncePerLook) {
  const auto run = run_kit("counter", "0 sw 0 down\n10s sw 0 up\n21s key x\n", {"--idle", "7E"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.text_at(35, 10, 22), "Counter number = [004]");
  // The key at 21 s is seen after the wait that follows it.
  EXPECT_NEAR(run.log.back().time_ms, 22500, 1);
}

TEST(Counter, FirstLineComesAfterTheFirstWait) {
  // Stops 1 ms before the first wait ends: the look at 0 has seen SW0, but its line is not on the
  // screen yet.
  const auto run = run_kit("counter", "0 status 0x3E\n", {"--until", "2499"});
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(run.text_at(35, 10, 22), std::string(22, ' '));
}

TEST(Counter, CountRunsTo255ThenStartsAgain) {
  struct Case {
    const char* until;
    const char* shown;
    std::vector<std::string> options = {};
  };
  // One count is shown per finished wait: 326 s holds 130 of them, 641 s holds 256, which wraps to
  // 0, and 643 s holds 257, which shows 1.
  const Case cases[] = {{"326s", "[130]"}, {"641s", "[000]"}, {"643s", "[001]"}};
  for (const Case& c : cases) {
    const auto run = run_kit("counter", "0 status 0x3E\n", {"--until", c.until});
    EXPECT_EQ(run.exit_code, 124);
    EXPECT_EQ(run.text_at(35, 10, 23), std::string("Counter number = ") + c.shown + " ") << c.until;
  }
}
