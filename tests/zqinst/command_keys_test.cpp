// The command-key block: factory bindings, packing, display, modes, conflicts.
#include "command_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using namespace zq;

// Length is not checked against the array, so a list must not hold more bytes than a KeySequence
// has room for; the longest ones in this file have six.
KeySequence keys(std::initializer_list<std::uint8_t> bytes) {
  KeySequence sequence;
  for (std::uint8_t b : bytes) sequence.bytes[sequence.length++] = b;
  return sequence;
}
// Gives the control code only for '@' to '_': ctrl('K') is 75 - 64 = 11, while a lower-case 'k'
// would give 43, a plain '+'.
constexpr std::uint8_t ctrl(char c) { return static_cast<std::uint8_t>(c - '@'); }

TEST(CommandKeys, FactoryBlockPacksTo161And184BytesAndUnpacksToItsBindings) {
  const CommandBlock& block = factory_command_block();
  const CommandLists lists = unpack_command_block(block);
  // The packed sizes leave out the capacity word, which is why the padding checks below start at 2
  // + 161 and 304 + 184.
  EXPECT_EQ(packed_size(lists.secondary), 161u);
  EXPECT_EQ(packed_size(lists.primary), 184u);
  // Capacity words, and zeros after each list's last sequence.
  EXPECT_EQ(block[0] | block[1] << 8, 300);
  // The block is two halves of 302 bytes, secondary first, each a low-byte-first capacity word and
  // 300 bytes of sequences. 300 is stored as 0x2C, 0x01.
  EXPECT_EQ(block[302] | block[303] << 8, 300);
  for (std::size_t i = 2 + 161; i < 302; ++i) ASSERT_EQ(block[i], 0) << i;
  for (std::size_t i = 304 + 184; i < 604; ++i) ASSERT_EQ(block[i], 0) << i;
  // Some bindings of each kind.
  EXPECT_EQ(lists.secondary[0].sequence, keys({13}));
  EXPECT_EQ(lists.secondary[0].mode, verbatim);
  // A first byte of 0 marks an extended key and the byte after it is its scan code, so this is one
  // key in two bytes.
  EXPECT_EQ(lists.secondary[15].sequence, keys({0, 132}));
  EXPECT_EQ(lists.secondary[50].sequence, keys({ctrl('K'), ctrl('Q')}));
  EXPECT_EQ(lists.secondary[50].mode, wordstar_like);
  EXPECT_EQ(lists.secondary[7].sequence.length, 0);
  EXPECT_EQ(lists.primary[34].sequence, keys({127}));
  EXPECT_EQ(lists.primary[64].sequence, keys({ctrl('Q'), 27}));
  EXPECT_EQ(lists.primary[66].sequence, keys({0, 94}));
  EXPECT_EQ(lists.primary[24].sequence, keys({ctrl('Q'), '0'}));
  EXPECT_EQ(lists.primary[70].mode, wordstar_like);
  // These slots have no primary sequence in the factory block and are not shown as commands.
  for (int slot : {17, 18, 19, 20, 48, 54, 55, 56, 57}) {
    EXPECT_EQ(lists.primary[slot].sequence.length, 0) << slot;
    EXPECT_FALSE(command_shown(slot)) << slot;
  }
  EXPECT_EQ(command_name(70), "Block unindent");
  EXPECT_EQ(command_name(21), "Move to Block Begin");
  // Unpacked and packed again, it is the same block.
  CommandBlock again = block;
  // Filling with 0xAA first means the comparison holds only if packing also writes the zeros after
  // the last sequence. Packing leaves the capacity words alone, so they are put back by hand.
  again.fill(0xAA);
  again[0] = block[0], again[1] = block[1], again[302] = block[302], again[303] = block[303];
  ASSERT_TRUE(pack_command_block(lists, again));
  EXPECT_EQ(again, block);
  // And the factory lists hold no conflicts.
  CommandLists checked = lists;
  // The check writes conflict flags into the lists it is given, hence the copy of the const ones.
  EXPECT_FALSE(check_conflicts(checked));
}

TEST(CommandKeys, ReadingKeepsCapacitiesModesAndTheEmptyMarker) {
  CommandBlock block{};
  block[0] = 0x34, block[1] = 0x12;  // an odd capacity stays as it was
  // Secondary: ignore case read from 0x80..0xBF, an empty sequence, a
  // WordStar one.
  const std::uint8_t secondary[] = {0x82, 'a', 'b', 0x01, 0xFF, 0xC1, ctrl('K')};
  // The top two bits of a header byte are the mode and the low six the length: 0x82 is mode 10
  // with two keys, 0xC1 is mode 11 with one. An empty sequence is stored as length 1 and the
  // marker 0xFF. The zeros that follow read as empty entries.
  std::copy(std::begin(secondary), std::end(secondary), block.begin() + 2);
  CommandLists lists = unpack_command_block(block);
  EXPECT_EQ(lists.secondary[0].mode, ignore_case);
  EXPECT_EQ(lists.secondary[0].sequence, keys({'a', 'b'}));
  EXPECT_EQ(lists.secondary[1].sequence.length, 0);
  EXPECT_EQ(lists.secondary[2].mode, wordstar_like);
  EXPECT_EQ(lists.secondary[2].sequence, keys({ctrl('K')}));
  ASSERT_TRUE(pack_command_block(lists, block));
  EXPECT_EQ(block[0], 0x34);
  EXPECT_EQ(block[1], 0x12);
  // Length 2 with mode bits 01, where 0x82 with bits 10 was read: both patterns mean ignore case,
  // but one is written.
  EXPECT_EQ(block[2], 0x42);  // ignore case is written as 01
  EXPECT_EQ(block[5], 0x01);
  EXPECT_EQ(block[6], 0xFF);
}

TEST(CommandKeys, ADamagedListIsReadWithinItsBytes) {
  CommandBlock block{};
  block[2] = 0x3F;  // 63 key bytes claimed
  // Each 'x' is 0x78, which read as a header claims 56 key bytes, so the list's 300 bytes run out
  // long before slot 70 and that entry comes out empty.
  std::fill(block.begin() + 3, block.begin() + 302, 'x');
  const CommandLists lists = unpack_command_block(block);
  // The claimed 63 keys are cut to the six a sequence can hold.
  EXPECT_EQ(lists.secondary[0].sequence.length, 6);
  EXPECT_EQ(lists.secondary[70].sequence.length, 0);
}

TEST(CommandKeys, PackingPastThreeHundredBytesLeavesTheBlockAsItWas) {
  const CommandBlock& factory = factory_command_block();
  CommandLists lists = unpack_command_block(factory);
  // One header and four keys make five bytes, and 71 entries make 355.
  for (CommandEntry& entry : lists.primary) entry.sequence = keys({ctrl('K'), 'a', 'b', 'c'});
  EXPECT_GT(packed_size(lists.primary), 300u);
  CommandBlock block = factory;
  EXPECT_FALSE(pack_command_block(lists, block));
  EXPECT_EQ(block, factory);
  // Exactly 300 bytes fit: 31 sequences of six, one of four, 39 empty ones.
  lists = unpack_command_block(factory);
  // 31 × 7 + 5 + 39 × 2 = 300, as each sequence has a header byte and an empty one takes two
  // bytes.
  for (int i = 0; i < command_count; ++i)
    lists.secondary[i].sequence = i < 31 ? keys({ctrl('K'), 'a', 'b', 'c', 'd', 'e'})
                                  : i == 31 ? keys({ctrl('K'), 'a', 'b', 'c'})
                                            : KeySequence{};
  ASSERT_EQ(packed_size(lists.secondary), 300u);
  ASSERT_TRUE(pack_command_block(lists, block));
  EXPECT_EQ(unpack_command_block(block).secondary[30].sequence, keys({ctrl('K'), 'a', 'b', 'c', 'd', 'e'}));
  const CommandBlock full = block;
  // The empty entry's two bytes become three, so the list needs 301. Here the secondary list is
  // the one too long; above it was the primary.
  lists.secondary[40].sequence = keys({ctrl('K'), 'a'});
  EXPECT_FALSE(pack_command_block(lists, block));
  EXPECT_EQ(block, full);
}

TEST(CommandKeys, SequencesAreShownKeyByKey) {
  // A 0 takes the next byte as a scan code; with nothing after it, it is a key of its own. Control
  // codes are named by the character 64 higher, 29 giving ']', except 31, which is shown as '-'
  // and not '_'.
  const struct {
    KeySequence sequence;
    const char* shown;
  } cases[] = {
      {keys({0, 59}), "<F1>"},
      {keys({0, 94, 0, 104}), "<CtrlF1><AltF1>"},
      {keys({0, 2}), "<?>"},                 // a scan code without a name
      {keys({0, 200}), "<?>"},               // past the table
      {keys({0, 41}), "<Alt`>"},
      {keys({0, 179}), "<Ctrl`>"},
      {keys({0, 1}), "<Alt[>"},
      {keys({0, 38}), "<AltL>"},
      {keys({'x', 0}), "x<Null>"},           // a trailing 0
      {keys({1}), "<CtrlA>"},
      {keys({ctrl('K'), ctrl('B')}), "<CtrlK><CtrlB>"},
      {keys({27, 29, 30}), "<Ctrl[><Ctrl]><Ctrl^>"},
      {keys({31}), "<Ctrl->"},
      {keys({127}), "<CtrlBkSp>"},
      {keys({ctrl('Q'), '0', 'k', '~', ' '}), "<CtrlQ>0k~ "},
      {keys({0xB0}), "\xB0"},
      {KeySequence{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(display_sequence(c.sequence), c.shown);
  // key_name gives the bare name; the angle brackets come from display_sequence.
  EXPECT_EQ(key_name(0), "?");
  EXPECT_EQ(key_name(193), "Ctrl9");
  EXPECT_EQ(key_name(129), "Alt0");
  EXPECT_EQ(key_name(113), "AltF10");
}

TEST(CommandKeys, ModesTransformCharactersAndNormalFormsKeepFirstBytesAndScanCodes) {
  // Ignore case takes 32 from 'a' to '~', so '~' (126) becomes '^' (94). WordStar-like brings
  // these and 'A' to '_' down to control codes: 'k' and 'K' both give 11. The rows for '@', '`'
  // and 127 pin the edges of those ranges, which stay unchanged.
  const struct {
    std::uint8_t in;
    std::uint8_t verbatim, ignore_case, wordstar;
  } cases[] = {
      {'k', 'k', 'K', ctrl('K')}, {'K', 'K', 'K', ctrl('K')}, {'~', '~', '^', 30},  {'_', '_', '_', 31},
      {'@', '@', '@', '@'},         {'0', '0', '0', '0'},       {'`', '`', '`', '`'}, {'a' - 1, '`', '`', '`'},
      {11, 11, 11, 11},           {127, 127, 127, 127},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(transform_key(c.in, verbatim), c.verbatim) << int(c.in);
    EXPECT_EQ(transform_key(c.in, ignore_case), c.ignore_case) << int(c.in);
    EXPECT_EQ(transform_key(c.in, wordstar_like), c.wordstar) << int(c.in);
  }
  EXPECT_EQ(normalised(keys({'q', 'k'}), wordstar_like), keys({'q', ctrl('K')}));
  // The first 'k' is a scan code and is kept; the second is a typed character and is changed.
  EXPECT_EQ(normalised(keys({0, 'k', 'k'}), ignore_case), keys({0, 'k', 'K'}));
  EXPECT_EQ(normalised(keys({ctrl('Q'), 'k'}), verbatim), keys({ctrl('Q'), 'k'}));
}

TEST(CommandKeys, ConflictsAreOnePrefixOfAnotherInOneList) {
  const struct {
    KeySequence a;
    KeyMode a_mode;
    KeySequence b;
    KeyMode b_mode;
    bool conflict;
  } cases[] = {
      {keys({ctrl('K'), ctrl('B')}), wordstar_like, keys({ctrl('K')}), wordstar_like, true},
      {keys({ctrl('K'), ctrl('B')}), wordstar_like, keys({ctrl('K'), ctrl('C')}), wordstar_like, false},
      {keys({ctrl('K'), ctrl('B')}), wordstar_like, keys({ctrl('K'), ctrl('B')}), wordstar_like, true},
      // A verbatim "b" after Ctrl-K meets WordStar Ctrl-K Ctrl-B once normalised.
      {keys({ctrl('K'), 'b'}), verbatim, keys({ctrl('K'), ctrl('B')}), wordstar_like, true},
      {keys({ctrl('K'), 'b'}), verbatim, keys({ctrl('K'), 'B'}), ignore_case, true},
      // The lower mode's sequence is normalised for the higher one, whichever comes first.
      {keys({ctrl('K'), ctrl('B')}), wordstar_like, keys({ctrl('K'), 'b'}), verbatim, true},
      {keys({ctrl('K'), ctrl('B')}), wordstar_like, keys({ctrl('K'), 'B'}), ignore_case, true},
      {keys({ctrl('K'), ctrl('B')}), wordstar_like, keys({ctrl('K'), 'c'}), ignore_case, false},
      {keys({ctrl('K'), 'b'}), verbatim, keys({ctrl('K'), 'B'}), verbatim, false},
      {keys({0, 59}), verbatim, keys({0, 59, 'x'}), verbatim, true},
      {keys({0, 'k'}), verbatim, keys({0, 'K'}), ignore_case, false},  // scan codes are not changed
  };
  for (const auto& c : cases) {
    // All other entries stay empty. An empty sequence is a prefix of any other, so the cases
    // without conflict also need empty entries to be passed over.
    CommandLists lists{};
    lists.primary[3] = {false, false, c.a, c.a_mode};
    lists.primary[40] = {false, false, c.b, c.b_mode};
    lists.secondary[5] = {true, false, c.a, c.a_mode};  // a flag from before is cleared
    EXPECT_EQ(check_conflicts(lists), c.conflict) << display_sequence(c.a) << " " << display_sequence(c.b);
    EXPECT_EQ(lists.primary[3].conflict, c.conflict);
    EXPECT_EQ(lists.primary[40].conflict, c.conflict);
    EXPECT_FALSE(lists.secondary[5].conflict);
  }
  // The same sequence in the primary and secondary lists is no conflict.
  CommandLists lists{};
  lists.primary[1] = {false, false, keys({ctrl('S')}), wordstar_like};
  lists.secondary[2] = {false, false, keys({ctrl('S')}), wordstar_like};
  EXPECT_FALSE(check_conflicts(lists));
}

TEST(CommandKeys, HotKeysAreTheLengthPrefixedStringsOfBlockEight) {
  std::array<std::uint8_t, hot_key_block_size> hot{};
  // Reads as {0, 45}, {Ctrl-Y}, {0, 68}, then a length of 0, which ends the list, so the {0, 30}
  // behind it is not a hot key.
  const std::uint8_t strings[] = {2, 0, 45, 1, ctrl('Y'), 2, 0, 68, 0, 2, 0, 30};
  std::copy(std::begin(strings), std::end(strings), hot.begin());
  EXPECT_TRUE(is_builtin_hot_key(hot, keys({0, 45})));
  EXPECT_TRUE(is_builtin_hot_key(hot, keys({0, 68})));
  EXPECT_TRUE(is_builtin_hot_key(hot, keys({ctrl('Y')})));
  EXPECT_FALSE(is_builtin_hot_key(hot, keys({0, 30})));  // after the empty string
  EXPECT_FALSE(is_builtin_hot_key(hot, keys({0, 44})));
  // A string running past the block's end is not read.
  hot.fill(1);
  // A first string of 96 bytes fills 1 to 96 and puts the next length at 97, whose three bytes
  // would be 98 to 100.
  hot[0] = 96;
  hot[97] = 3, hot[98] = 0, hot[99] = 45;
  EXPECT_FALSE(is_builtin_hot_key(hot, keys({0, 45})));
}

}  // namespace
