// The line editor's keys and scrolling, and the keyboard: extended keys,
// the pushed-back key, the type-ahead flush and the Ctrl-C question.
#include <gtest/gtest.h>

#include "getkey.h"
#include "screen_fixture.h"

using namespace screentest;

namespace {

// Each case opens its own box and queues its keys before the call, so edit_line runs to its end
// without a person. Two results are checked: the key that ended the edit, as the return value, and
// the text, which is changed in place.
TEST_F(ScreenTest, TheLineEditorsKeys) {
  const struct {
    std::string text, keys;
    int max_length;
    std::string edited;
    int ended_by;
  } cases[] = {
      {"C:\\ZQ", "x Enter", 39, "x", key_enter},              // the first key replaces the text
      {"C:\\ZQ", "Right x Enter", 39, "Cx:\\ZQ", key_enter},  // a movement first keeps it
      {"abc", "Home x Enter", 39, "xabc", key_enter},
      {"abc", "End Backspace Enter", 39, "ab", key_enter},
      {"abc", "Right Backspace Backspace Enter", 39, "bc", key_enter},
      {"abc", "Right Del Ctrl-G Enter", 39, "a", key_enter},
      {"abc", "Ctrl-F d Ctrl-A e Enter", 39, "eabcd", key_enter},
      {"abc", "Right Right Ctrl-S Ctrl-D x Enter", 39, "abxc", key_enter},
      {"abc", "End Right Right y Enter", 39, "abcy", key_enter},  // not past the text
      {"abc", "Right Ctrl-Y z Enter", 39, "z", key_enter},
      {"abc", "Right Ctrl-Y z Ctrl-R Enter", 39, "abc", key_enter},
      {"abc", "End d e f Enter", 5, "abcde", key_enter},  // at most the maximum
      {"ab", "End Space Space Tab", 39, "ab", key_tab},   // trailing blanks go
      {"ab  ", "Shift-Tab", 39, "ab", key_shift_tab},
      {"ab", "Up", 39, "ab", key_up},
      {"ab", "Down", 39, "ab", key_down},
      {"ab", "End Space Esc", 39, "ab ", key_esc},
      {"abc", "Right Ctrl-C n F1 Enter", 39, "abc", key_enter},  // Ctrl-C asks, then does nothing here
  };
  for (const auto& c : cases) {
    Window* box = input_box(42, 5);
    std::string text = c.text;
    keys(c.keys);
    // The field stays 40 cells wide and only the maximum length varies, so the case with maximum 5
    // tests the limit on the text and not the width of the field.
    EXPECT_EQ(edit_line(box, 1, 1, text, 40, c.max_length), c.ended_by) << c.keys;
    EXPECT_EQ(text, c.edited) << c.keys;
    close_box(box);
  }
}

TEST_F(ScreenTest, TheLineEditorScrollsWithMarksForHiddenText) {
  Window* box = input_box(12, 5);  // columns 35 to 46, the field 36 to 45
  std::string text = "abcdefghijklmnop";
  keys("End Home Right Right Right Right Right Right Right Right Enter");
  EXPECT_EQ(edit_line(box, 1, 1, text, 10, 39), key_enter);
  const auto field = [](const Screen& s) { return s.text(36, 6, 10); };
  const std::vector<Screen>& w = key_waits();
  // There is one saved screen for each key read, taken before the key acts: w[0] is the untouched
  // field, w[1] follows End, w[2] follows Home, and w[10] follows the eighth Right.
  ASSERT_EQ(w.size(), 11u);
  // The first and last of the ten cells are kept for the marks, which leaves eight for text: a to
  // h show, and the right mark stands for the other eight letters.
  EXPECT_EQ(field(w[0]), " abcdefgh\x10");
  EXPECT_EQ(w[0].attr(37, 6), 15);  // highlighted until the first key
  EXPECT_EQ(w[0].attr(36, 6), 112);
  EXPECT_EQ(field(w[1]),
            "\x11"
            "jklmnop  ");  // at the end: the cursor behind the text
  EXPECT_EQ(w[1].attr(37, 6), 112);
  EXPECT_EQ(field(w[2]), " abcdefgh\x10");
  // Seven Rights after Home put the cursor on h, the last text cell, so nothing scrolls yet.
  EXPECT_EQ(field(w[9]), " abcdefgh\x10");  // the cursor on the eighth cell
  // The eighth Right moves to i and shifts the text by one. The literal is split because b to f
  // are hexadecimal digits and would otherwise be read as part of the \x11 escape.
  EXPECT_EQ(field(w[10]),
            "\x11"
            "bcdefghi\x10");  // one more: the text moves on
  REGS r{};
  // BIOS function 03h returns the cursor's shape in CX; bit 5 of CH set means that the cursor is
  // not shown.
  r.h.ah = 0x03;
  int86(0x10, &r, &r);
  EXPECT_TRUE(r.h.ch & 0x20) << "the cursor is hidden again";
  close_box(box);
}

TEST_F(ScreenTest, KeysAreCharactersOrExtendedCodes) {
  const struct {
    std::string name;
    int key;
  } cases[] = {{"a", 'a'},
               {"Enter", key_enter},
               {"Esc", key_esc},
               {"Backspace", key_backspace},
               {"F1", key_f1},
               {"F9", key_f9},
               {"Home", key_home},
               {"End", key_end},
               {"Up", key_up},
               {"Down", key_down},
               {"Left", key_left},
               {"Right", key_right},
               {"Del", key_del},
               {"Tab", key_tab},
               {"Shift-Tab", key_shift_tab},
               {"Ctrl-Y", key_ctrl_y}};
  for (const auto& c : cases) {
    type_ahead(c.name);
    EXPECT_EQ(get_key(), c.key) << c.name;
  }
}

TEST_F(ScreenTest, APushedBackKeyComesFirstAndTheFlushDropsWhatWasTypedAhead) {
  type_ahead("a");
  push_back_key(key_f9);
  EXPECT_EQ(get_key(), key_f9);
  EXPECT_EQ(get_key(), 'a');

  // The flush must drop both stores, the pushed-back x and the three keys typed ahead. The z typed
  // after it is therefore the next key returned.
  type_ahead("a b Up");
  push_back_key('x');
  flush_type_ahead();
  type_ahead("z");
  EXPECT_EQ(get_key(), 'z');
  EXPECT_EQ(key_nesting(), 0);
}

TEST_F(ScreenTest, CtrlCAsksWhetherToAbortOnlyOutsideAnotherRead) {
  const struct {
    std::string keys;
    bool aborts;
    int questions;
  } cases[] = {
      {"Ctrl-C n", false, 1},
      {"Ctrl-C Esc", false, 1},
      {"Ctrl-C Ctrl-C x N", false, 1},  // the question's own reads do not ask again
      {"Ctrl-C y", true, 1},
  };
  for (const auto& c : cases) {
    // The flag and the saved screens outlive a case, so both are reset here; otherwise the counts
    // below would include the reads of the case before.
    abort_flag = false;
    key_waits().clear();
    keys(c.keys);
    bool unwound = false;
    int key = 0;
    {
      // An abort leaves get_key by an Unwinding exception, which this recovery point receives. The
      // point is popped by hand only when get_key returns normally.
      RecoveryPoint point(module_getkey, __LINE__);
      try {
        key = get_key();
        point.pop();
      } catch (const Unwinding& unwinding) {
        ASSERT_TRUE(point.reached(unwinding));
        unwound = true;
      }
    }
    EXPECT_EQ(unwound, c.aborts) << c.keys;
    EXPECT_EQ(abort_flag, c.aborts) << c.keys;
    if (!c.aborts) {
      // A refused abort does not swallow the key: the caller still gets Ctrl-C as the result of
      // its read.
      EXPECT_EQ(key, key_ctrl_c) << c.keys;
    }
    EXPECT_EQ(key_nesting(), 0) << c.keys;
    int asked = 0;
    // Adds 1 for each saved screen that shows the question. For "Ctrl-C Ctrl-C x N" that is 3 of 4
    // reads, which is why the table's number is only a lower bound.
    for (const Screen& s : key_waits()) asked += s.row(14).find("Abort installation? (Y/N)") != std::string::npos;
    EXPECT_EQ(asked, static_cast<int>(key_waits().size()) - 1) << c.keys;  // every read but the first is the question's
    EXPECT_GE(asked, c.questions) << c.keys;
    EXPECT_EQ(screen_now().row(14), std::string(80, ' ')) << c.keys;
  }
}

}  // namespace
