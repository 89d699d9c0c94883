/*
 * Runs ledswitch through a scripted switch change and key press, expecting exit code 0.
 */
#include <gtest/gtest.h>

#include "support/kit_run.h"

TEST(Smoke, LedswitchRuns) {
  auto run = kittest::run_kit("ledswitch", "0 sw 0 down\n100 sw 0 up\n5000 key x\n");
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
}
