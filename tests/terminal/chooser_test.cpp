// The chooser as any display shows it: its text screen and how keys and
// clicks work it.
#include "kit/chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace {

using kitpc::Chooser;
using kitpc::Key;
using kitpc::TextScreen;

// Starts a heading, a line whose program is null, wherever the family differs from the program
// before, so the catalogue must keep each family together: families x, x, y give five lines, while
// x, y, x would head x twice. The lines hold the address of p, so the loop must take it by
// reference; a copy would leave them dangling.
std::vector<kitpc::CatalogueLine> whole_catalogue() {
  std::vector<kitpc::CatalogueLine> lines;
  std::string_view family;
  for (const kitpc::ProgramInfo& p : kitpc::catalogue()) {
    if (p.family != family) lines.push_back({p.family, nullptr});
    family = p.family;
    lines.push_back({p.family, &p});
  }
  return lines;
}

// Puts exactly one byte in the string for each cell, so a position found in it is also a column of
// the screen.
std::string row_text(const TextScreen& screen, int y) {
  std::string out;
  for (int x = 0; x < screen.columns(); ++x) out += static_cast<char>(screen.character(x, y));
  return out;
}

// Accepts the whole text, or a beginning of it followed by "..." if the cut fell between words.
// For "runs a light from the..." the 21 characters kept are compared with the whole text, whose
// next character, at index 21, must be a blank or a comma.
bool ends_at_word(std::string_view shown, std::string_view whole) {
  if (shown == whole) return true;
  if (shown.size() < 3 || shown.substr(shown.size() - 3) != "...") return false;
  const std::string_view kept = shown.substr(0, shown.size() - 3);
  // Cut before a blank, or before the comma that ends a word.
  return whole.substr(0, kept.size()) == kept && (whole[kept.size()] == ' ' || whole[kept.size()] == ',');
}

TEST(ChooserText, ShortenAndWrapBreakBetweenWords) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* shortened;
    std::vector<std::string> wrapped;
  };
  // The mark counts towards the width. At width 30 it leaves 27 characters, which would end inside
  // "board's", so the cut goes back to "the". At width 8 no blank is near enough and the word
  // itself is cut: 5 letters and the mark, or pieces of 8 when wrapped. The text of 11 characters
  // at width 11 is the edge where nothing is cut.
  const std::vector<Case> cases = {
      {"fits as it is", 20, "fits as it is", {"fits as it is"}},
      {"runs a light from the board's switches",
       30,
       "runs a light from the...",
       {"runs a light from the board's", "switches"}},
      {"exactly ten", 11, "exactly ten", {"exactly ten"}},
      {"unbreakableword here", 8, "unbre...", {"unbreaka", "bleword", "here"}},
      {"a, b, c, d", 7, "a...", {"a, b,", "c, d"}},  // no comma before the mark
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kitpc::shorten_at_word(c.text, c.width), c.shortened) << c.text;
    EXPECT_EQ(kitpc::wrap_at_words(c.text, c.width), c.wrapped) << c.text;
    EXPECT_LE(kitpc::shorten_at_word(c.text, c.width).size(), c.width);
  }
}

TEST(ChooserScreen, EveryLineKeepsItsColumnsApartAndEndsAtAWord) {
  Chooser chooser(whole_catalogue());
  TextScreen screen;
  // Every program in turn, so that the list scrolls over all of them.
  for (std::size_t n = 0; n < kitpc::catalogue().size(); ++n) {
    chooser.draw(screen);
    const kitpc::ProgramInfo& p = *chooser.chosen();
    // Without this flag a program missing from the screen would pass, as the checks below run only
    // on a row that matches.
    bool found = false;
    for (int y = 0; y < TextScreen::rows; ++y) {
      const std::string row = row_text(screen, y);
      // The blanks around the name keep it from matching inside a longer one, and the highlight at
      // column 3 tells the list's row from others that mention the same name.
      if (row.find(" " + std::string(p.name) + " ") == std::string::npos || screen.attribute(3, y) != 0x70) continue;
      found = true;
      // The summary starts after a gap of at least two blanks and ends at a word.
      const std::size_t start = row.find(p.summary.substr(0, 8));
      ASSERT_NE(start, std::string::npos) << row;
      EXPECT_EQ(row.substr(start - 2, 2), "  ") << "columns run together: " << row;
      // The row is filled with blanks up to the screen's width; left on, they would hide a closing
      // "..." from ends_at_word.
      std::string shown = row.substr(start);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      EXPECT_TRUE(ends_at_word(shown, p.summary)) << row;
      // The idle bits the exercise was written for stand by its module.
      if (p.idle_low) {
        EXPECT_NE(row.find(" " + std::string(kitpc::idle_setting(p))), std::string::npos) << row;
      }
    }
    EXPECT_TRUE(found) << p.name << " is on the screen, highlighted";
    // Below the list the chosen program's whole line, wrapped between words.
    const std::string about = row_text(screen, 19) + row_text(screen, 20);
    EXPECT_NE(about.find(std::string(p.name)), std::string::npos) << about;
    // A key without a character has 0 there and is known by its scan code. The next round needs a
    // program chosen again, so this move must pass over headings.
    chooser.key(Key{0, kitpc::scan::down});
  }
}

// A cell of the page holds the character in its low byte and the attribute above it, so the mask
// keeps the character alone.
std::string page_row(const kitpc::TextPage& page, int y) {
  std::string out;
  for (int x = 0; x < page.columns; ++x) out += static_cast<char>(page.at(x, y) & 0xFF);
  return out;
}

// On 80x25 the list scrolls, and marks say how much is off either end; a
// larger terminal shows more of it, and lines as wide as it.
TEST(ChooserScreen, TheListTakesThePagesSizeAndMarksWhatIsScrolledOff) {
  const std::vector<kitpc::CatalogueLine> lines = whole_catalogue();
  Chooser chooser(lines);
  kitpc::TextPage small(80, 25);
  chooser.draw(small);
  const std::size_t below = lines.size() - 16;
  EXPECT_NE(page_row(small, 18).find("\x1F " + std::to_string(below) + " more below"), std::string::npos)
      << page_row(small, 18);
  EXPECT_EQ(page_row(small, 1).find("more above"), std::string::npos);
  chooser.key(Key{0, kitpc::scan::end});
  chooser.draw(small);
  EXPECT_NE(page_row(small, 1).find("\x1E " + std::to_string(below) + " more above"), std::string::npos)
      << page_row(small, 1);
  EXPECT_EQ(page_row(small, 18).find("more below"), std::string::npos);

  // The small page spends 9 of its 25 rows on other things than the list, so this height has room
  // for every line. The chooser is still at the end of the list, and drawing must bring the lines
  // scrolled off above back into view.
  kitpc::TextPage large(140, static_cast<int>(lines.size()) + 9);
  chooser.draw(large);
  // This looks for the marks' wording anywhere on the page, so a summary containing "more " would
  // fail here too.
  for (int y = 0; y < large.rows; ++y) EXPECT_EQ(page_row(large, y).find("more "), std::string::npos) << y;
  // Every program on it, none of its summaries cut.
  std::string all;
  // The line break keeps a summary from matching across two rows.
  for (int y = 0; y < large.rows; ++y) all += page_row(large, y) + "\n";
  for (const kitpc::ProgramInfo& p : kitpc::catalogue())
    EXPECT_NE(all.find(std::string(p.summary)), std::string::npos) << p.name;
  EXPECT_NE(page_row(large, large.rows - 1).find("Enter run"), std::string::npos) << "the keys on the last row";
}

TEST(ChooserKeys, LeaveRunMoveAndClick) {
  Chooser chooser(whole_catalogue());
  const auto first = chooser.chosen();
  ASSERT_NE(first, nullptr);
  // Leaving is only an answer to the caller: the chooser itself stays usable, so one object can
  // take all four keys and the ones after them.
  for (Key leave : {Key{0x1B, 0x01}, Key{'q', 0x10}, Key{'Q', 0x10}, Key{0x03, 0x2E}})
    EXPECT_EQ(chooser.key(leave), Chooser::Action::leave) << int(leave.ch);
  EXPECT_EQ(chooser.key(Key{0x0D, 0x1C}), Chooser::Action::run);
  EXPECT_EQ(chooser.key(Key{0, kitpc::scan::up}), Chooser::Action::none);
  EXPECT_EQ(chooser.chosen(), first) << "stays at the top";
  chooser.key(Key{0, kitpc::scan::end});
  const auto last = chooser.chosen();
  EXPECT_EQ(last->name, kitpc::catalogue().back().name);
  chooser.key(Key{'l', 0x26});
  EXPECT_EQ(chooser.chosen()->name.front(), 'l');

  // The rows clicked below count from the top of the list: row 2 has the first family's heading,
  // row 3 its first program and row 4 its second, so that family needs at least two programs.
  chooser.key(Key{0, kitpc::scan::home});
  TextScreen screen;
  chooser.draw(screen);
  EXPECT_EQ(chooser.click(2), Chooser::Action::none) << "a family's heading";
  EXPECT_EQ(chooser.click(0), Chooser::Action::none) << "the title";
  EXPECT_EQ(chooser.click(4), Chooser::Action::run);
  chooser.draw(screen);
  EXPECT_NE(row_text(screen, 4).find(" " + std::string(chooser.chosen()->name) + " "), std::string::npos)
      << "the program clicked is the one run";
  EXPECT_EQ(chooser.click(24), Chooser::Action::none);
}

// With no lines there is no program to choose, so Enter and a click must both do nothing, and the
// list's first row carries a message instead.
TEST(ChooserKeys, NothingBuiltNothingToRun) {
  Chooser chooser({});
  EXPECT_TRUE(chooser.empty());
  EXPECT_EQ(chooser.key(Key{0x0D, 0x1C}), Chooser::Action::none);
  EXPECT_EQ(chooser.click(3), Chooser::Action::none);
  TextScreen screen;
  chooser.draw(screen);
  EXPECT_NE(row_text(screen, 2).find("No program"), std::string::npos);
}

}  // namespace
