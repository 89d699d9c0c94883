// The copy engine and the source-file iterator on small fixture disks: files
// larger than the free memory go in pieces into one ".$$$" file that takes
// the final name once complete, with the source's date and time; a disk
// that fills up leaves neither a short file nor the ".$$$" one; the
// iterator lists 10 directories breadth first and no more.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "copy.h"
#include "questions.h"
#include "io.h"
#include "run_fixture.h"

namespace {

using namespace runtest;

// The i / 251 term keeps the 256-byte cycle of i * 7 from repeating exactly: byte 0 is 0, while
// byte 256 is (1792 + 1) & 0xFF = 1. A piece lost or written at the wrong place is thus likely to
// show in a comparison.
std::string pattern_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// 2001-05-06 07:08:10 local time, a time DOS can hold (even seconds).
std::time_t source_time() {
  std::tm tm{};
  tm.tm_year = 101;
  tm.tm_mon = 4;
  tm.tm_mday = 6;
  tm.tm_hour = 7;
  tm.tm_min = 8;
  tm.tm_sec = 10;
  // A negative value lets mktime work out whether summer time applies on that date; the zero from
  // tm{} would state that it does not.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Sets the access and the modification time alike, to whole seconds. The ASSERT ends only this
// helper when it fails; the calling test goes on.
void set_mtime(const fs::path& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A padded name has eight columns, the dot and three columns, and the dot stays without an
// extension. The temporary name swaps the extension for $$$, but only a dot in the file name
// itself counts: in C:\ZQ.OLD\README the dot belongs to the directory, so .$$$ is added at the
// end.
TEST(CopyEngine, NamesForRulesAndTemporaryFiles) {
  const struct {
    const char* name;
    const char* padded;
  } names[] = {{"STDIO.H", "STDIO   .H  "},
               {"README", "README  .   "},
               {"Q0S.OBJ", "Q0S     .OBJ"},
               {"ABCDEFGH.XYZ", "ABCDEFGH.XYZ"}};
  for (const auto& n : names) EXPECT_EQ(padded_name(n.name), n.padded) << n.name;
  const struct {
    const char* destination;
    const char* temporary;
  } temporaries[] = {{"C:\\ZQ\\ZQ.EXE", "C:\\ZQ\\ZQ.$$$"},
                     {"C:\\ZQ\\README", "C:\\ZQ\\README.$$$"},
                     {"C:\\ZQ.OLD\\README", "C:\\ZQ.OLD\\README.$$$"},
                     {"B:JUNK.TMP", "B:JUNK.$$$"}};
  for (const auto& t : temporaries) EXPECT_EQ(temporary_name(t.destination), t.temporary) << t.destination;
}

// BIG.DAT stands between two files that fit in memory, so the test also covers a split file with
// other files of the batch before and after it. The results are read only after flush_batch, since
// the last files may still be waiting in memory until then.
TEST(CopyEngine, FileLargerThanMemoryGoesInPiecesAndKeepsItsDateAndTime) {
  const fs::path dir = fresh_dir("copy-split");
  const std::string bytes = pattern_bytes(200000);
  write_host(dir / "c" / "SRC" / "BIG.DAT", bytes);
  write_host(dir / "c" / "SRC" / "SMALL.TXT", "small\r\n");
  write_host(dir / "c" / "SRC" / "EMPTY.TXT", "");
  // Set after the content is written, because writing the file gives it the present time.
  set_mtime(dir / "c" / "SRC" / "BIG.DAT", source_time());
  start(dir, {{"memory", "64"}, {"drive", "C=" + (dir / "c").string()}}, "", 'C', 'C');
  ASSERT_LT(farcoreleft(), bytes.size()) << "the file must not fit in memory";
  // Taken after start, so the comparison at the end covers only what the three copies and the
  // flush allocate.
  const unsigned long free_before = farcoreleft();

  copy_file("C:\\SRC\\SMALL.TXT", "C:\\DST\\SUB\\SMALL.TXT");
  copy_file("C:\\SRC\\BIG.DAT", "C:\\DST\\SUB\\BIG.DAT");
  copy_file("C:\\SRC\\EMPTY.TXT", "C:\\DST\\SUB\\EMPTY.TXT");
  flush_batch();

  EXPECT_EQ(read_host(dir / "c" / "DST" / "SUB" / "BIG.DAT"), bytes);
  EXPECT_EQ(read_host(dir / "c" / "DST" / "SUB" / "SMALL.TXT"), "small\r\n");
  EXPECT_EQ(mtime(dir / "c" / "DST" / "SUB" / "BIG.DAT"), source_time());
  EXPECT_FALSE(fs::exists(dir / "c" / "DST" / "SUB" / "BIG.$$$"));
  EXPECT_TRUE(fs::exists(dir / "c" / "DST" / "SUB" / "EMPTY.TXT"));
  EXPECT_EQ(fs::file_size(dir / "c" / "DST" / "SUB" / "EMPTY.TXT"), 0u);
  EXPECT_EQ(farcoreleft(), free_before) << "every far block of the batch is freed";
}

// The old D:\BIG.DAT shows that a new file takes the final name only once it is complete: a
// failure after the first piece must leave the old content readable. SMALL.TXT follows in the same
// batch, so skipping one file must not drop the rest. Each snap is timed between a question and
// the key that answers it.
TEST(CopyEngine, DiskFullLeavesNoShortFileAndTheRestIsCopied) {
  const fs::path dir = fresh_dir("copy-disk-full");
  const std::string bytes = pattern_bytes(200000);
  write_host(dir / "c" / "BIG.DAT", bytes);
  write_host(dir / "c" / "SMALL.TXT", "small\r\n");
  write_host(dir / "d" / "BIG.DAT", "the old file\r\n");
  fs::create_directories(dir / "snaps");
  // The second piece does not fit: ESC at "Disk Full", S at "Could not write".
  start(dir,
        {{"memory", "64"},
         {"drive", "C=" + (dir / "c").string()},
         {"drive", "D=" + (dir / "d").string()},
         {"capacity", "D=100"}},
        "5s snap " + (dir / "snaps" / "full").string() + "\n10s key Esc\n15s snap " + (dir / "snaps" / "ask").string() +
            "\n20s key s\n",
        'C', 'D');

  copy_file("C:\\BIG.DAT", "D:\\BIG.DAT");
  copy_file("C:\\SMALL.TXT", "D:\\SMALL.TXT");
  flush_batch();

  EXPECT_NE(read_host(dir / "snaps" / "full").find("Disk Full. Press ESC."), std::string::npos);
  EXPECT_NE(read_host(dir / "snaps" / "ask").find("Could not write file BIG.DAT, , S)kip file, A)bort?"),
            std::string::npos)
      << read_host(dir / "snaps" / "ask");
  EXPECT_EQ(read_host(dir / "d" / "BIG.DAT"), "the old file\r\n") << "the old file keeps its name and content";
  EXPECT_FALSE(fs::exists(dir / "d" / "BIG.$$$"));
  EXPECT_EQ(read_host(dir / "d" / "SMALL.TXT"), "small\r\n");
}

// The two keys answer two different questions: a ends the critical error, which makes the read
// fail, and s answers the copy engine's own question about the file. The snap at 10s falls between
// them, so it shows the second question.
TEST(CopyEngine, BadSourceFileIsAskedAboutAndSkipped) {
  const fs::path dir = fresh_dir("copy-bad-source");
  write_host(dir / "c" / "BAD.DAT", "unreadable");
  write_host(dir / "c" / "GOOD.DAT", "good");
  fs::create_directories(dir / "snaps");
  fs::create_directories(dir / "d");
  // The critical error first (A: fail the read), then S skips the file.
  start(dir, {{"drive", "C=" + (dir / "c").string()}, {"drive", "D=" + (dir / "d").string()}, {"bad", "C:\\BAD.DAT"}},
        "5s key a\n10s snap " + (dir / "snaps" / "ask").string() + "\n15s key s\n", 'C', 'D');
  copy_file("C:\\BAD.DAT", "D:\\BAD.DAT");
  copy_file("C:\\GOOD.DAT", "D:\\GOOD.DAT");
  flush_batch();
  EXPECT_NE(read_host(dir / "snaps" / "ask").find("Could not read file C:\\BAD.DAT, , S)kip file, A)bort?"),
            std::string::npos)
      << read_host(dir / "snaps" / "ask");
  EXPECT_EQ(names(listing(dir / "d")), std::vector<std::string>{"GOOD.DAT"});
}

// Nothing the user had is moved, deleted or written over: a directory or a
// read-only file of a destination's name is a write that failed (S skips
// it), and files of the names the copy would use for a moment stay as they
// were.
TEST(CopyEngine, WhatTheUserHadIsNeverMovedDeletedOrWrittenOver) {
  // README is a directory on D: and LOCKED.TXT is read-only, so these two copies each ask a
  // question and are skipped with s; PLAIN.TXT can be written and asks nothing. The script
  // therefore holds two snaps and two keys, in the order of the copy_file calls below.
  const fs::path dir = fresh_dir("copy-users-files");
  for (const char* name : {"README", "LOCKED.TXT", "PLAIN.TXT"})
    write_host(dir / "c" / name, std::string("new ") + name);
  write_host(dir / "d" / "README" / "NOTES.TXT", "the user's notes");
  write_host(dir / "d" / "LOCKED.TXT", "read-only");
  fs::permissions(dir / "d" / "LOCKED.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // PLAIN.$$$ is the name temporary_name gives for D:\PLAIN.TXT. The copy must therefore succeed
  // without writing to it, and must leave the .$$O files alone as well.
  const std::map<std::string, std::string> users = {{"PLAIN.TXT", "old plain"},
                                                    {"PLAIN.$$$", "the user's own"},
                                                    {"PLAIN.$$O", "also the user's"},
                                                    {"README.$$O", "and this"}};
  for (const auto& [name, bytes] : users) write_host(dir / "d" / name, bytes);
  fs::create_directories(dir / "snaps");
  start(dir, {{"drive", "C=" + (dir / "c").string()}, {"drive", "D=" + (dir / "d").string()}},
        "5s snap " + (dir / "snaps" / "readme").string() + "\n6s key s\n10s snap " +
            (dir / "snaps" / "locked").string() + "\n11s key s\n",
        'C', 'D');
  for (const char* name : {"README", "LOCKED.TXT", "PLAIN.TXT"})
    copy_file(std::string("C:\\") + name, std::string("D:\\") + name);
  flush_batch();

  EXPECT_NE(read_host(dir / "snaps" / "readme").find("Could not write file README, , S)kip file, A)bort?"),
            std::string::npos)
      << read_host(dir / "snaps" / "readme");
  EXPECT_NE(read_host(dir / "snaps" / "locked").find("Could not write file LOCKED.TXT, , S)kip file, A)bort?"),
            std::string::npos)
      << read_host(dir / "snaps" / "locked");
  // Only PLAIN.TXT may differ from what was there before. Comparing whole maps makes a missing
  // file, an extra one and changed bytes all fail the test.
  std::map<std::string, std::string> expected = users;
  expected["PLAIN.TXT"] = "new PLAIN.TXT";
  expected["README/NOTES.TXT"] = "the user's notes";
  expected["LOCKED.TXT"] = "read-only";
  std::map<std::string, std::string> got;
  for (const auto& [name, file] : listing(dir / "d")) got[name] = file.bytes;
  EXPECT_EQ(got, expected);
}

// A tree of `count` directories: the start and count - 1 below it, some
// of them nested.
void make_tree(const fs::path& root, int count) {
  write_host(root / "TOP.TXT", "top");
  const std::vector<std::string> dirs = {"A", "B", "A/AA", "A/AB", "B/BA", "A/AA/X", "B/BA/Y", "C", "A/AA/X/Z", "C/CC"};
  // Each directory gets one file, so a walk's file names count its directories. Parents stand
  // before their children in the list, and count may be at most 11. With 10, i stops at 8: F8.TXT
  // goes into A/AA/X/Z and C/CC is not made.
  for (int i = 0; i + 1 < count; ++i) {
    const std::string& d = dirs[static_cast<std::size_t>(i)];
    write_host(root / d / ("F" + std::to_string(i) + ".TXT"), d);
  }
}

// The ten directories hold one file each, so twelve names come out: BEFORE, ten files and AFTER.
// The paths list skips BEFORE and AFTER, which puts the start directory's TOP.TXT at index 9 there
// and at index 10 in got.
TEST(SourceIterator, ListsTenDirectoriesBreadthFirstAndTheStartLast) {
  const fs::path dir = fresh_dir("iterator-ten");
  make_tree(dir / "c", 10);
  start(dir, {{"drive", "C=" + (dir / "c").string()}}, "", 'C', 'C');
  SourceIterator it;
  std::vector<std::string> got, paths;
  for (;;) {
    const std::optional<std::string> name = it.next();
    ASSERT_TRUE(name);
    got.push_back(*name);
    if (*name == "AFTER") break;
    // source_file_path is a global that follows the walk, so it is copied before the next call of
    // next().
    if (*name != "BEFORE") paths.push_back(source_file_path);
    // A check's own search between two names does not disturb the walk.
    find_t other{};
    _dos_findfirst("C:\\*.*", _A_SUBDIR, &other);
  }
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got.front(), "BEFORE");
  EXPECT_EQ(got[10], "TOP     .TXT") << "the start directory comes last";
  // Breadth first: A, B, C, A\AA, A\AB, B\BA, C\CC, A\AA\X, B\BA\Y, A\AA\X\Z,
  // searched from the deepest (the last listed) up.
  EXPECT_EQ(paths.front(), "C:\\A\\AA\\X\\Z\\F8.TXT");
  EXPECT_EQ(paths[9], "C:\\TOP.TXT");
  EXPECT_EQ(it.next(), "BEFORE") << "after AFTER the walk starts again";
}

// make_tree already gives ten directories. The added path creates C\CC as the eleventh and DEEP
// below it, so the limit is passed. BEFORE still comes, and then the walk yields nullopt instead
// of names from a partial list.
TEST(SourceIterator, AnEleventhDirectoryGivesNoName) {
  const fs::path dir = fresh_dir("iterator-eleven");
  make_tree(dir / "c", 10);
  write_host(dir / "c" / "C" / "CC" / "DEEP" / "F.TXT", "eleventh");
  start(dir, {{"drive", "C=" + (dir / "c").string()}}, "", 'C', 'C');
  SourceIterator it;
  EXPECT_EQ(it.next(), "BEFORE");
  EXPECT_EQ(it.next(), std::nullopt);
}

// The single drive serves as both A: and B:, so a change of letter asks for a disk. Flushing after
// the first copy forces the write to B: and the first prompt; reading TWO.TXT then needs A: again
// and brings the second. TWO.TXT is not flushed, so only ONE.TXT is checked on B:.
TEST(CopyEngine, OneFloppyDriveAsksForTheDestinationAndThenTheSourceDisk) {
  const fs::path dir = fresh_dir("copy-one-floppy");
  write_host(dir / "a" / "ONE.TXT", "one");
  write_host(dir / "a" / "TWO.TXT", "two");
  fs::create_directories(dir / "b");
  fs::create_directories(dir / "snaps");
  start(dir, {{"floppies", "1"}, {"drive", "A=" + (dir / "a").string()}, {"drive", "B=" + (dir / "b").string()}},
        "5s snap " + (dir / "snaps" / "destination").string() + "\n10s key Enter\n15s snap " +
            (dir / "snaps" / "source").string() + "\n20s key Enter\n",
        'A', 'B');
  copy_file("A:\\ONE.TXT", "B:\\ONE.TXT");
  flush_batch();
  copy_file("A:\\TWO.TXT", "B:\\TWO.TXT");
  EXPECT_NE(
      read_host(dir / "snaps" / "destination").find("Insert DESTINATION disk for drive B:, Press ENTER when ready."),
      std::string::npos);
  EXPECT_NE(read_host(dir / "snaps" / "source").find("Insert SOURCE disk for drive A:, Press ENTER when ready."),
            std::string::npos);
  EXPECT_EQ(read_host(dir / "b" / "ONE.TXT"), "one");
  // DOS keeps at 0000:0504 the letter a lone floppy drive stands for: 0 is A: and 1 is B:.
  EXPECT_EQ(peekb(0, 0x504), 0) << "the drive stands for A: again";
}

// The size is 200000 bytes when the first piece is read and 100000 when the engine comes back for
// the second. The swap at 9s has to fall before the Enter at 10s, so that the disk changes while
// the prompt for the source disk is waiting.
TEST(CopyEngine, ASourceThatChangesSizeBetweenPiecesIsReportedNotWrittenShort) {
  const fs::path dir = fresh_dir("copy-changed-source");
  write_host(dir / "a1" / "BIG.DAT", pattern_bytes(200000));
  write_host(dir / "a2" / "BIG.DAT", pattern_bytes(100000));  // what the user puts in for the second piece
  fs::create_directories(dir / "b");
  // One floppy drive: the destination disk for the first piece, then the
  // source disk for the second, where another disk goes in.
  start(dir,
        {{"floppies", "1"},
         {"memory", "64"},
         {"drive", "A=" + (dir / "a1").string() + "," + (dir / "a2").string()},
         {"drive", "B=" + (dir / "b").string()}},
        "5s key Enter\n9s swap A 2\n10s key Enter\n14s snap " + (dir / "ask").string() + "\n15s key s\n20s key Enter\n",
        'A', 'B');
  copy_file("A:\\BIG.DAT", "B:\\BIG.DAT");
  flush_batch();
  EXPECT_NE(read_host(dir / "ask").find("Could not read file A:\\BIG.DAT, , S)kip file, A)bort?"), std::string::npos)
      << read_host(dir / "ask");
  EXPECT_TRUE(listing(dir / "b").empty()) << "neither BIG.DAT nor its .$$$ file";
}

// The key a at 10s gives up on the write-protected disk, which makes the write fail; only then
// does the engine ask about the file, and s at 20s skips it. One snap is taken before each key.
TEST(CopyEngine, WriteProtectedDiskIsTheCriticalMessageThenTheWriteQuestion) {
  const fs::path dir = fresh_dir("copy-write-protected");
  write_host(dir / "c" / "ONE.TXT", "one");
  fs::create_directories(dir / "b");
  fs::create_directories(dir / "snaps");
  start(dir, {{"drive", "C=" + (dir / "c").string()}, {"drive", "B=" + (dir / "b").string()}, {"readonly", "B"}},
        "5s snap " + (dir / "snaps" / "critical").string() + "\n10s key a\n15s snap " +
            (dir / "snaps" / "write").string() + "\n20s key s\n",
        'C', 'B');
  copy_file("C:\\ONE.TXT", "B:\\ONE.TXT");
  flush_batch();
  EXPECT_NE(read_host(dir / "snaps" / "critical").find("Disk in Drive B: is Write Protected.  A)bort or R)etry?"),
            std::string::npos)
      << read_host(dir / "snaps" / "critical");
  EXPECT_NE(read_host(dir / "snaps" / "write").find("Could not write file ONE.TXT, , S)kip file, A)bort?"),
            std::string::npos)
      << read_host(dir / "snaps" / "write");
  EXPECT_TRUE(listing(dir / "b").empty());
}

// A plan of the test's own: every file copied to C:\, and a short message
// at the end, under which the progress window stays in view.
const SymNode source_node{SymKind::source_file, {.literal = nullptr}, nullptr};
const SymNode to_c_part{SymKind::file_part, {.text = &source_node}, nullptr};
// The nodes form a chain: the text "C:" is followed by the file part of the source path, so
// A:\FILE0001.TXT is copied to C:\FILE0001.TXT.
const SymNode to_c{SymKind::literal, {.literal = "C:"}, &to_c_part};
const SymText copy_texts[] = {&source_node, &to_c};
const SymNode done_text{SymKind::literal, {.literal = "Done"}, nullptr};
const Step copy_steps[] = {{Opcode::copy, {}, {.texts = copy_texts}}, {Opcode::end, {}, {}}};
const Step after_steps[] = {{Opcode::message, {}, {.text = &done_text}}, {Opcode::end, {}, {}}};
// Files are matched by their padded names, which have eight columns, a dot and three more, so the
// question marks match each one. The null pattern ends the list.
const FileRule every_file[] = {{"AFTER", after_steps}, {"????????.???", copy_steps}, {nullptr, nullptr}};
const PlanEntry copy_everything[] = {{PlanKind::fixed_disk, nullptr, nullptr, every_file},
                                     {PlanKind::end, nullptr, nullptr, nullptr}};

TEST(Progress, NamesAreListedInBlocksBrokenBeforeTheRightEdge) {
  const fs::path dir = fresh_dir("progress-lines");
  for (const char* name : {"FILE0001.TXT", "FILE0002.TXT", "FILE0003.TXT", "FILE0004.TXT", "FILE0005.TXT",
                           "FILE0006.TXT", "INSTALL.EXE", "Q0C.OBJ", "ZQC.EXE"})
    write_host(dir / "a" / name, name);
  fs::create_directories(dir / "c");
  start(dir, {{"drive", "A=" + (dir / "a").string()}, {"drive", "C=" + (dir / "c").string()}},
        "5s snap " + (dir / "screen").string() + "\n10s key Enter\n", 'A', 'C');
  run_plan(copy_everything);
  const std::vector<std::string> rows = {
      "",
      " Reading files:",
      "     A:\\FILE0001.TXT, A:\\FILE0002.TXT, A:\\FILE0003.TXT, A:\\FILE0004.TXT, ",
      "     A:\\FILE0005.TXT, A:\\FILE0006.TXT, A:\\INSTALL.EXE, A:\\Q0C.OBJ, ",
      "     A:\\ZQC.EXE",
      " Writing files:",
      "     C:\\FILE0001.TXT, C:\\FILE0002.TXT, C:\\FILE0003.TXT, C:\\FILE0004.TXT, ",
      "     C:\\FILE0005.TXT, C:\\FILE0006.TXT, C:\\INSTALL.EXE, C:\\Q0C.OBJ, ",
      "     C:\\ZQC.EXE"};
  std::istringstream screen(read_host(dir / "screen"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(screen, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string inside = rows[i];
    inside.resize(78, ' ');
    EXPECT_EQ(lines[14 + i], "\u2502" + inside + "\u2502") << "row " << 15 + i;
  }
  EXPECT_EQ(listing(dir / "c").size(), 9u);
}

// Steps that fail each ask their question; S goes on with the next step.
const SymNode missing_program{SymKind::literal, {.literal = "C:\\NOPE.COM"}, nullptr};
const SymText execute_texts[] = {&missing_program, nullptr};
const SymNode missing_file{SymKind::literal, {.literal = "C:\\GONE.TXT"}, nullptr};
const SymText call_texts[] = {&missing_file, nullptr, nullptr};
const SymNode no_drive_file{SymKind::literal, {.literal = "Q:\\X.TXT"}, nullptr};
const SymNode some_text{SymKind::literal, {.literal = "text"}, nullptr};
const SymText create_texts[] = {&no_drive_file, &some_text};
const SymNode made_file{SymKind::literal, {.literal = "C:\\MADE.TXT"}, nullptr};
const SymText made_texts[] = {&made_file, &some_text};
const SymNode quiet{SymKind::literal, {.literal = ""}, nullptr};
// The first three steps fail on a program, a file and a drive that do not exist. The fourth can
// succeed, and MADE.TXT then proves that s skips a single step and not the rest of the list.
const Step failing_steps[] = {{Opcode::execute, {.progress = &quiet}, {.texts = execute_texts}},
                              {Opcode::call, {.routine = Routine::delete_file}, {.texts = call_texts}},
                              {Opcode::create, {.progress = nullptr}, {.texts = create_texts}},
                              {Opcode::create, {.progress = nullptr}, {.texts = made_texts}},
                              {Opcode::message, {}, {.text = &done_text}},
                              {Opcode::end, {}, {}}};
const FileRule failing_rules[] = {{"AFTER", failing_steps}, {nullptr, nullptr}};
const PlanEntry failing_plan[] = {{PlanKind::fixed_disk, nullptr, nullptr, failing_rules},
                                  {PlanKind::end, nullptr, nullptr, nullptr}};

// Each snap shows a question one second before s answers it, and the Enter at 20s closes the final
// message. The files on A: match none of the plan's rules; only AFTER acts.
TEST(Steps, EachFailureAsksItsQuestionAndSGoesOn) {
  const fs::path dir = fresh_dir("steps-failing");
  for (const char* name : {"INSTALL.EXE", "ZQC.EXE", "Q0C.OBJ"}) write_host(dir / "a" / name, name);
  fs::create_directories(dir / "c");
  const std::string script = "5s snap " + (dir / "execute").string() + "\n6s key s\n10s snap " +
                             (dir / "call").string() + "\n11s key s\n15s snap " + (dir / "create").string() +
                             "\n16s key s\n20s key Enter\n";
  start(dir, {{"drive", "A=" + (dir / "a").string()}, {"drive", "C=" + (dir / "c").string()}}, script, 'A', 'C');
  run_plan(failing_plan);
  EXPECT_NE(read_host(dir / "execute").find("Cannot Execute NOPE.COM, S)kip file, A)bort?"), std::string::npos)
      << read_host(dir / "execute");
  EXPECT_NE(read_host(dir / "call").find("Call Failed, , S)kip file, A)bort?"), std::string::npos);
  EXPECT_NE(read_host(dir / "create").find("Cannot Create X.TXT, S)kip file, A)bort?"), std::string::npos)
      << read_host(dir / "create");
  EXPECT_EQ(read_host(dir / "c" / "MADE.TXT"), "text") << "the steps after a skipped one run";
  EXPECT_FALSE(fs::exists(dir / "c" / "MADE.$$$"));
}

}  // namespace
