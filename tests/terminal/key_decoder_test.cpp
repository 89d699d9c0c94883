/*
 * Checks how bytes from a terminal become PC keys, each a character and a scan code, with
 * character 0 for keys that have none. Bytes go in through feed, which returns the keys completed
 * so far and holds back an unfinished sequence; timeout then settles what is held. A table covers
 * whole inputs on a fresh decoder each, and two further tests keep one decoder across several
 * reads to look at the held state.
 */
#include "display/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kitpc::Key;
using kitpc::KeyDecoder;

struct Case {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;
};

// The timeout matters for input that could still grow: a lone Esc may begin a sequence, so feed
// holds it and only the timeout yields the key.
std::vector<Key> decode_all(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys = decoder.feed(bytes);
  for (const Key& k : decoder.timeout()) keys.push_back(k);
  return keys;
}

TEST(KeyDecoder, SequencesGiveThePcKeys) {
  // In the sequences with a modifier, the number after the semicolon is 1 plus 1 for Shift, 2 for
  // Alt and 4 for Ctrl, so "1;5A" is Ctrl-Up. The euro sign's literal is split before "a" because
  // a hex escape would take that letter as another digit.
  const std::vector<Case> cases = {
      {"letter", "a", {{'a', 0x1E}}},
      {"capital", "A", {{'A', 0x1E}}},
      {"shifted digit", "!", {{'!', 0x02}}},
      {"Enter is CR", "\r", {{0x0D, 0x1C}}},
      {"LF is Ctrl-Enter", "\n", {{0x0A, 0x1C}}},
      {"DEL is Backspace", "\x7f", {{0x08, 0x0E}}},
      {"^H is Backspace", "\x08", {{0x08, 0x0E}}},
      {"Tab", "\t", {{0x09, 0x0F}}},
      {"Ctrl-C is a key", "\x03", {{0x03, 0x2E}}},
      {"Ctrl-A", "\x01", {{0x01, 0x1E}}},
      {"Ctrl-@", std::string(1, '\0'), {{0x00, 0x03}}},
      {"lone Esc", "\x1b", {{0x1B, 0x01}}},
      {"Esc Esc", "\x1b\x1b", {{0x1B, 0x01}, {0x1B, 0x01}}},
      {"Alt-x", "\x1bx", {{0x00, 0x2D}}},
      {"Alt-X", "\x1bX", {{0x00, 0x2D}}},
      {"Alt-Enter", "\x1b\r", {{0x00, 0x1C}}},
      {"Alt-[ after a pause", "\x1b[", {{0x00, 0x1A}}},
      {"CSI Up", "\x1b[A", {{0x00, 0x48}}},
      {"SS3 Up", "\x1bOA", {{0x00, 0x48}}},
      {"Down Right Left", "\x1b[B\x1b[C\x1b[D", {{0x00, 0x50}, {0x00, 0x4D}, {0x00, 0x4B}}},
      {"Home End CSI", "\x1b[H\x1b[F", {{0x00, 0x47}, {0x00, 0x4F}}},
      {"Home End VT", "\x1b[1~\x1b[4~", {{0x00, 0x47}, {0x00, 0x4F}}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {{0, 0x52}, {0, 0x53}, {0, 0x49}, {0, 0x51}}},
      {"F1 SS3", "\x1bOP", {{0x00, 0x3B}}},
      {"F4 SS3", "\x1bOS", {{0x00, 0x3E}}},
      {"F5", "\x1b[15~", {{0x00, 0x3F}}},
      {"F10", "\x1b[21~", {{0x00, 0x44}}},
      {"F11 F12", "\x1b[23~\x1b[24~", {{0x00, 0x85}, {0x00, 0x86}}},
      {"Linux console F1", "\x1b[[A", {{0x00, 0x3B}}},
      {"Ctrl-Up", "\x1b[1;5A", {{0x00, 0x8D}}},
      {"Ctrl-Left", "\x1b[1;5D", {{0x00, 0x73}}},
      {"Alt-Right", "\x1b[1;3C", {{0x00, 0x9D}}},
      {"Shift-Up stays Up", "\x1b[1;2A", {{0x00, 0x48}}},
      {"Ctrl-F1", "\x1b[1;5P", {{0x00, 0x5E}}},
      {"Shift-F5", "\x1b[15;2~", {{0x00, 0x58}}},
      {"Alt-F12", "\x1b[24;3~", {{0x00, 0x8C}}},
      {"Ctrl-Del", "\x1b[3;5~", {{0x00, 0x93}}},
      {"Ctrl-PgDn rxvt", "\x1b[6^", {{0x00, 0x76}}},
      {"Shift-Tab", "\x1b[Z", {{0x00, 0x0F}}},
      {"modifyOtherKeys Ctrl-Enter", "\x1b[27;5;13~", {{0x0A, 0x1C}}},
      {"CSI u Alt-a", "\x1b[97;3u", {{0x00, 0x1E}}},
      {"unknown sequence is dropped", "\x1b[99~x", {{'x', 0x2D}}},
      {"UTF-8 e acute", "\xc3\xa9", {{0x82, 0x00}}},
      {"UTF-8 without a PC character",
       "\xe2\x82\xac"
       "a",
       {{'a', 0x1E}}},
      {"Ctrl-1 gives nothing", "\x1b[49;5u", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << c.what;
}

// Three reads join into one Ctrl-Up, and nothing may come out before its final letter. The same
// holds for a UTF-8 character split between its two bytes.
TEST(KeyDecoder, SequenceCutBetweenReadsWaitsForTheRest) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b").empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_TRUE(decoder.feed("[1;").empty());
  EXPECT_EQ(decoder.feed("5A"), (std::vector<Key>{{0x00, 0x8D}}));
  EXPECT_FALSE(decoder.pending());

  EXPECT_TRUE(decoder.feed("\xc3").empty());
  EXPECT_EQ(decoder.feed("\xa9"), (std::vector<Key>{{0x82, 0x00}}));
}

// Unlike a lone Esc, a sequence already under way gives no key at the timeout. The held bytes must
// be gone as well, or the q typed next would be taken as the end of the old sequence.
TEST(KeyDecoder, CutOffSequenceAtTimeoutIsDroppedNotTyped) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b[1;5").empty());
  EXPECT_TRUE(decoder.timeout().empty());
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decoder.feed("q"), (std::vector<Key>{{'q', 0x10}}));
}

}  // namespace
