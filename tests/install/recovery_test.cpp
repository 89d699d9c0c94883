// The installer's recovery stack, questions, fatal reports and the messages
// of its critical-error handler.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "errct.h"
#include "questions.h"
#include "install/child_machine.h"
#include "screen.h"
#include "window/window.h"

using installtest::run_in_child;
using installtest::snap;

namespace {
// Points made on the heap by the test itself, to fill the stack.
std::vector<std::unique_ptr<RecoveryPoint>> fill_stack(int count) {
  std::vector<std::unique_ptr<RecoveryPoint>> points;
  for (int i = 0; i < count; ++i) points.push_back(std::make_unique<RecoveryPoint>(module_copy, __LINE__));
  return points;  // to be let go from the back
}

// Three nested points and an unwinding from inside the innermost: the
// points below level `catch_at` (1 the innermost) pass it on; gives the
// level that kept it.
int caught_at(int catch_at) {
  int caught = 0;
  const auto level = [&](int n, const std::function<void()>& inside) {
    RecoveryPoint point(module_copy, __LINE__);
    try {
      inside();
      point.pop();
    } catch (const Unwinding& unwinding) {
      if (!point.reached(unwinding)) throw;
      caught = n;
      if (n < catch_at) unwind();
    }
  };
  level(3, [&] { level(2, [&] { level(1, [] { unwind(); }); }); });
  return caught;
}
}  // namespace

TEST(RecoveryStack, UnwindingReachesTheInnermostPointAndIsPassedOnFromThere) {
  ASSERT_EQ(recovery_depth(), -1);
  EXPECT_EQ(caught_at(1), 1);  // the innermost takes it
  EXPECT_EQ(caught_at(3), 3);  // passed on twice
  EXPECT_EQ(recovery_depth(), -1);
  {
    RecoveryPoint outer(module_copy, __LINE__);
    EXPECT_EQ(recovery_depth(), 0);
    EXPECT_TRUE(attempt(module_copy, __LINE__, [] { EXPECT_EQ(recovery_depth(), 1); }));
    EXPECT_FALSE(attempt(module_copy, __LINE__, [] { unwind(); }));
    EXPECT_EQ(recovery_depth(), 0);
    // Anything else passing through takes its points with it.
    EXPECT_THROW(attempt(module_copy, __LINE__, [] { throw FatalEnd{}; }), FatalEnd);
    EXPECT_EQ(recovery_depth(), 0);
  }
  EXPECT_EQ(recovery_depth(), -1);
  // Ten points fit.
  auto points = fill_stack(recovery_stack_size);
  EXPECT_EQ(recovery_depth(), 9);
  while (!points.empty()) points.pop_back();
  EXPECT_EQ(recovery_depth(), -1);
}

TEST(CriticalErrorMessages, EachErrorNumberHasItsMessageWithTheDriveLetter) {
  const std::array<std::string, 16> expected = {"Disk in Drive B: is Write Protected.",
                                                "Unknown Unit.",
                                                "Drive B: Not Ready.",
                                                "Critical Disk Error, Drive B:.",
                                                "Data Integrity Error, Drive B:.",
                                                "Critical Disk Error, Drive B:.",
                                                "Seek Error, Drive B:.",
                                                "Unknown Media in Drive B:.",
                                                "Sector Not Found, Drive B:.",
                                                "Printer Out of Paper.",
                                                "Write Fault, Drive B:.",
                                                "Read Fault, Drive B:.",
                                                "Disk Failure.",
                                                "Critical Disk Error, Drive B:.",
                                                "Critical Disk Error, Drive B:.",
                                                "Critical Disk Error, Drive B:."};
  for (unsigned n = 0; n < expected.size(); ++n)  // numbers above 12 are message 13
    EXPECT_EQ(critical_error_message(n, 0x1A01, nullptr).text, expected[n]) << n;
  EXPECT_EQ(critical_error_message(2, 0x0000, nullptr).text, "Drive A: Not Ready.");

  // Not a disk's error: a character device by its name, else the FAT.
  std::array<std::uint8_t, 18> header{};
  std::copy_n("PRN     ", 8, header.begin() + 10);
  header[5] = 0x80;
  const CriticalMessage device = critical_error_message(9, 0x8000, header.data());
  EXPECT_EQ(device.text, "Error Accessing Device $.");
  EXPECT_EQ(device.device, "PRN");
  header[5] = 0x00;
  EXPECT_EQ(critical_error_message(9, 0x8000, header.data()).text, "Bad Memory Image of FAT.");
  EXPECT_EQ(critical_error_message(9, 0x8000, nullptr).text, "Bad Memory Image of FAT.");
}

namespace {
// The window layer started as the installer starts it, in colour set 1.
void start_screen() {
  colour_set = 1;
  win_init();
}
}  // namespace

TEST(FatalReport, AnEleventhPointIsTheInternalErrorOfTheModuleThatPushedIt) {
  const int line = 4321;
  const kittest::Run run = run_in_child({}, "100ms snap @/report\n+100ms key Esc\n", [line] {
    start_screen();
    auto points = fill_stack(recovery_stack_size);
    try {
      RecoveryPoint eleventh(module_verdir, line);
      return 10;  // not reached
    } catch (const FatalEnd&) {
      // The stack is as full as before; the points empty it as they go.
      if (recovery_depth() != 9 || !abort_flag) return 11;
    }
    while (!points.empty()) points.pop_back();
    return recovery_depth() == -1 ? 0 : 12;
  });
  EXPECT_EQ(run.exit_code, 0);
  const std::string text = "Internal Error: VERDIR, Line #" + std::to_string(line) + " Press ESC.";
  const kittest::Run shot = snap(run, "report");
  const int half = (static_cast<int>(text.size()) + 2) / 2;
  EXPECT_EQ(shot.text_at(40 - half - 1 + 2, 14, static_cast<int>(text.size())), text);
  EXPECT_EQ(shot.text_at(40 - half - 1, 13, 1), "┌");
  // Closed again after ESC.
  EXPECT_EQ(run.text_at(40 - half - 1 + 2, 14, 8), "        ");
}

TEST(FatalReport, CarriesTheWindowLayersErrorCodeOnlyWhenThereIsOne) {
  const struct {
    bool window_failed;
    FatalKind kind;
    std::string expected;
  } cases[] = {
      {true, fatal_window, "Window error: SCREEN, Line #77, Winerror#3 Press ESC."},
      {false, fatal_out_of_memory, "Out of memory: SCREEN, Line #77 Press ESC."},
      {false, fatal_too_many_subdirectories, "Too many subdirectories: SCREEN, Line #77 Press ESC."},
  };
  for (const auto& c : cases) {
    const kittest::Run run = run_in_child({}, "100ms snap @/report\n+100ms key Esc\n", [&c] {
      start_screen();
      if (c.window_failed) win_write(win_open(1, 1, 10, 3, frame_single, 7), 9, 9, "outside", 7);
      try {
        fatal_report(c.kind, module_screen, 77);
      } catch (const FatalEnd&) {
        return win_error() == 0 ? 0 : 1;  // taken and cleared
      }
      return 2;
    });
    EXPECT_EQ(run.exit_code, 0) << c.expected;
    const int half = (static_cast<int>(c.expected.size()) + 2) / 2;
    EXPECT_EQ(snap(run, "report").text_at(40 - half + 1, 14, static_cast<int>(c.expected.size())), c.expected);
  }
}

TEST(Questions, AfterAnAbortEveryQuestionUnwindsWithoutBeingShown) {
  const kittest::Run run = run_in_child({}, "100ms snap @/asked\n+100ms key y\n", [] {
    start_screen();
    if (attempt(module_fileio, __LINE__, [] { ask_abort_installation(); })) return 1;
    if (!abort_flag) return 2;
    // Each of these would wait for a key; none is shown, none reads one.
    const std::array<std::function<void()>, 5> questions = {
        [] { ask_abort_or_restart(); },       [] { ask_file_failure(file_question_write, "C:\\ZQ\\ZQ.EXE"); },
        [] { notify(notice_invalid_drive); }, [] { ask_insert_disk(insert_source_disk, 'A'); },
        [] { ask_abort_installation(); },
    };
    for (const auto& ask : questions)
      if (attempt(module_fileio, __LINE__, ask)) return 3;
    return 0;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(snap(run, "asked").text_at(28, 14, 25), "Abort installation? (Y/N)");
  EXPECT_EQ(run.text_at(26, 13, 29), std::string(29, ' '));
}

TEST(CriticalErrorHandler, RetriesOnRAndUnwindsOrEndsTheChildOnA) {
  const struct {
    bool child;
    std::string key;
    int expected;  // the answer in AL, or -1: the handler unwound
  } cases[] = {
      {false, "r", 1}, {false, "A", -1}, {false, "Esc", -1},
      {true, "R", 1},  {true, "a", 2},  // the child program is ended; the installer goes on
  };
  for (const auto& c : cases) {
    const kittest::Run run = run_in_child({}, "100ms snap @/asked\n+100ms key " + c.key + "\n", [&c] {
      start_screen();
      child_running = c.child;
      REGS regs{};
      regs.h.ah = 0x1E;  // reading, the data area, fail and retry allowed
      regs.h.al = 1;     // drive B:
      regs.x.di = 8;     // sector not found
      int answer = -1;
      if (!attempt(module_copy, __LINE__, [&] {
            critical_error_handler(&regs);
            answer = regs.h.al;
          }))
        answer = -1;
      return recovery_depth() == -1 && answer == c.expected ? 0 : 1;
    });
    EXPECT_EQ(run.exit_code, 0) << c.child << " " << c.key;
    EXPECT_EQ(snap(run, "asked").text_at(17, 14, 46), "Sector Not Found, Drive B:.  A)bort or R)etry?");
  }
}
