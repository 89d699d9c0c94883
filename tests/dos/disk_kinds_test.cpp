// The kernel's answers are the same whatever holds the files: each case
// runs on a host directory and on a FAT floppy image.
#include "dos/fat_format.h"
#include "dos_fixture.h"

namespace {

using namespace dostest;
using kitpc::DosCall;

// Runs one sequence of DOS calls twice, with drive A: backed by a host directory or by a floppy
// image, and expects the same answers. The constructor prepares the backing store from the test
// parameter before it builds the file services over it. The steps of the case share that disk and
// depend on their order, since DATA.TXT is created, hidden, read and locked in turn.
struct DiskKinds : ::testing::TestWithParam<const char*> {
  fs::path base = fresh_dir("disk-kinds");
  std::unique_ptr<kitpc::DosFiles> files;

  DiskKinds() {
    std::string disk;
    if (std::string(GetParam()) == "image") {
      const std::vector<std::uint8_t> image = kitpc::blank_floppy(1440, "KINDS", 0x1234);
      disk = (base / "floppy.img").string();
      write_host(disk, std::string(image.begin(), image.end()));
    } else {
      disk = (base / "dir").string();
      // The same label as the image's, so the search that expects three entries holds for both.
      write_host(base / "dir" / ".volume", "KINDS\n");
    }
    files = std::make_unique<kitpc::DosFiles>(kitpc::DosSetup{{{'A', {disk}, false, std::nullopt}}, 'A', ""});
  }
};

TEST_P(DiskKinds, NamesAttributesSeeksAndLocksAnswerAlike) {
  Dos dos(*files);
  const int h = dos.create("DATA.TXT");
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos.write(h, "0123456789"), 10);
  dos.close(h);
  ASSERT_EQ(dos.mkdir("SUB"), 0);

  EXPECT_GE(dos.open("DATA.TXTX "), 0);  // cut to 8.3, the blank dropped
  // The helper returns open's errors negated, as handles are not negative, while mkdir gives the
  // plain code.
  EXPECT_EQ(dos.open("A:SUB\\"), -3);    // a trailing backslash
  EXPECT_EQ(dos.mkdir("NEW\\"), 3);
  EXPECT_GE(dos.create("A:SUB\\TOOLONGNAME.TEXT"), 0);
  EXPECT_EQ(dos.find("SUB\\*.*", 0), (std::vector<std::string>{"TOOLONGN.TEX:20"}));
  // Function 5Bh creates only a new name, and DATA.TXT is already there.
  EXPECT_EQ(Dos::error(dos.call(0x5B00, "DATA.TXT")), 0x50);

  // Hidden and system are kept; a normal search passes them over.
  EXPECT_EQ(Dos::error(dos.call(0x4301, "DATA.TXT", 0, 0x06)), 0);
  EXPECT_EQ(dos.call(0x4300, "DATA.TXT").cx, 0x06);
  EXPECT_EQ(dos.find("D*.*", 0), (std::vector<std::string>{"error 18"}));
  EXPECT_EQ(dos.find("D*.*", 0x02), (std::vector<std::string>{"error 18"}));  // it is system too
  EXPECT_EQ(dos.find("D*.*", 0x06), (std::vector<std::string>{"DATA.TXT:06"}));
  EXPECT_EQ(dos.find("*.*", 0x3F).size(), 3u);  // the label, DATA.TXT and SUB

  const int f = dos.open("DATA.TXT", 2);
  ASSERT_GE(f, 0);
  // CX:DX is -2 from the start: the seek succeeds and only the read fails. Moving on by 4 then
  // lands on 2, hence "234".
  const DosCall before = dos.call(0x4200, nullptr, static_cast<std::uint16_t>(f), 0xFFFF, 0xFFFE);
  EXPECT_FALSE(before.carry);
  EXPECT_EQ(before.dx << 16 | before.ax, 0xFFFFFFFE);
  int err = 0;
  dos.read(f, 1, &err);
  EXPECT_EQ(err, 5);
  dos.call(0x4201, nullptr, static_cast<std::uint16_t>(f), 0, 4);
  EXPECT_EQ(dos.read(f, 3), "234");

  DosCall lock;
  lock.ax = 0x5C00;
  lock.bx = static_cast<std::uint16_t>(f);
  lock.di = 4;
  kitpc::dos_call(*files, lock);
  EXPECT_FALSE(lock.carry);
  const int g = dos.open("DATA.TXT");
  // The second handle asks for bytes 2 to 5, which overlap the locked 0 to 3.
  lock.bx = static_cast<std::uint16_t>(g);
  lock.dx = 2;
  kitpc::dos_call(*files, lock);
  EXPECT_EQ(Dos::error(lock), 0x21);

  const DosCall space = dos.call(0x3600, nullptr, 0, 0, 1);
  // Cluster sizes may differ, so this is only a bound; it also rules out FFFFh, the answer for a
  // bad drive.
  EXPECT_LE(space.ax, 64);
  EXPECT_EQ(space.cx, 512);
}

INSTANTIATE_TEST_SUITE_P(HostAndImage, DiskKinds, ::testing::Values("directory", "image"));

}  // namespace
