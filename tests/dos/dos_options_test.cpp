// The DOS options as kit takes them: bad drives and directories are one
// line and exit code 2 before the program runs; --capacity reaches it.
#include "dos_fixture.h"
#include "machine/config.h"
#include "support/kit_run.h"

namespace {

using namespace dostest;

// The checks read the options after encoding and decoding, so a capacity that is parsed properly
// but lost or reordered on the way to the program fails here too.
TEST(DosOptions, CapacityIsTakenCheckedAndHandedOver) {
  kitpc::Config c;
  kitpc::apply_option(c, "capacity", "a=360");
  kitpc::apply_option(c, "capacity", "C=2048");
  // The drive letter is matched without regard to case, and the later entry also takes a later
  // place: a=360, C=2048, A=720 leaves C with 2048 first and A with 720 second.
  kitpc::apply_option(c, "capacity", "A=720");  // the last one for a drive counts
  const kitpc::Config d = kitpc::decode_options(kitpc::encode_options(c));
  ASSERT_EQ(d.capacity.size(), 2u);
  EXPECT_EQ(d.capacity[0].letter, 'C');
  EXPECT_EQ(d.capacity[0].kb, 2048);
  EXPECT_EQ(d.capacity[1].letter, 'A');
  EXPECT_EQ(d.capacity[1].kb, 720);
  // A value needs one drive letter, an equals sign and a positive whole number; the last case is a
  // well-formed number too large for 32 bits.
  for (const char* bad : {"", "A", "A=", "A=0", "A=-5", "A=lots", "1=100", "AB=100", "A=99999999999"})
    EXPECT_THROW(kitpc::apply_option(c, "capacity", bad), kitpc::UsageError) << bad;
}

TEST(DosOptions, BadDrivesAndStartingDirectoriesStopTheRunWithOneLine) {
  const fs::path dir = fresh_dir("dos-options");
  // A --drive path that is a regular file is tried as a disk image, so these 15 bytes are refused
  // for their size.
  write_host(dir / "file", "not a directory");
  fs::create_directory(dir / "disk");
  // Each case holds the arguments to add and a fragment of the expected message, which leaves out
  // the host paths that differ between runs.
  const struct {
    std::vector<std::string> options;
    const char* said;
  } cases[] = {
      {{"--drive", "C=" + (dir / "missing").string()}, "--drive: no directory or disk image"},
      {{"--drive", "C=" + (dir / "file").string()}, "file: not a FAT disk image: too small for a disk"},
      {{"--drive", "C=" + (dir / "disk").string(), "--cd", "C:\\NOPE"}, "--cd: no directory C:\\NOPE"},
      {{"--drive", "C=" + (dir / "disk").string(), "--cd", "D:\\"}, "--cd: no drive D:"},
      {{"--capacity", "A=0"}, "--capacity: expected L=KB"},
      // A drive option for a drive that is not mapped, or a --bad path DOS could never name.
      {{"--readonly", "D"}, "--readonly: no drive D: (the drives are C:; --drive D=DIR maps one)"},
      {{"--drive", "A=" + (dir / "disk").string(), "--drive", "C=" + (dir / "disk").string(), "--capacity", "D=1"},
       "--capacity: no drive D: (the drives are A:, C:;"},
      {{"--bad", "Q:\\X"}, "--bad: no drive Q:"},
      {{"--bad", "C:\\\\ZQ.EXE"}, "--bad: not a DOS path: C:\\\\ZQ.EXE"},
      {{"--bad", "C:\\ZQ\\"}, "--bad: not a DOS path"},
      {{"--bad", "C:\\LONGFILENAME.EXE"}, "--bad: not a DOS path"},
      {{"--bad", "C:\\ZQ\\..\\X"}, "--bad: not a DOS path"},
  };
  // Without --cd the first drive is current when there is no C:.
  EXPECT_EQ(kittest::kit_command(
                {"--display", "headless", "--until", "1s", "--drive", "A=" + (dir / "disk").string(), "ledswitch"})
                .exit_code,
            124);
  // The one second limit also bounds a run that wrongly accepts its options: it would end with
  // 124, as the good run above does, and not with 2.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--display", "headless", "--until", "1s"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("ledswitch");
    const kittest::Command run = kittest::kit_command(args);
    EXPECT_EQ(run.exit_code, 2) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// Disks in a swap count from 1, both commands need a drive, and eject takes nothing after it.
TEST(DosOptions, ScriptDiskChangesAreChecked) {
  for (const char* bad :
       {"0 swap A 0\n", "0 swap A two\n", "0 swap A 1 2\n", "0 swap 1\n", "0 eject\n", "0 eject A 2\n", "0 swap\n"}) {
    const kittest::Run run = kittest::run_kit("ledswitch", bad);
    EXPECT_EQ(run.exit_code, 2) << bad;
    EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), 1) << run.stderr_text;
  }
  // A good script may write the drive in lower case and with a colon; a run ended by its stop
  // gives 124, as one ended by --until does.
  EXPECT_EQ(kittest::run_kit("ledswitch", "0 swap A 2\n10 eject b:\n20 stop\n").exit_code, 124);
}

}  // namespace
