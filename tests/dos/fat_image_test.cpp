// Disk images as DOS disks, against independent makers and checkers: images
// made by mformat and mkfs.fat and filled by mcopy are read file for file;
// what DOS writes on an image is read back by mcopy byte for byte and
// passes fsck.fat -n; damaged images give one error or DOS's own, never a
// crash or a write outside the image.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "dos/fat_image.h"
#include "dos_fixture.h"

namespace {

using namespace dostest;
using kitpc::DosFiles;

// Runs a shell command of the tools under test; its output, or "exit N".
std::string sh(const std::string& command) {
  const fs::path out = fs::temp_directory_path() / "sh.out";
  const int status = std::system(("MTOOLS_SKIP_CHECK=1 " + command + " >" + out.string() + " 2>&1").c_str());
  const std::string text = read_host(out);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text
                                                       : "exit " + std::to_string(WEXITSTATUS(status)) + ": " + text;
}

// fsck.fat -n finds nothing to mend (in the partition from sector `start` on).
bool fsck_clean(const fs::path& image, int start = 0) {
  fs::path checked = image;
  if (start) {
    checked += ".part";
    sh("dd if=" + image.string() + " of=" + checked.string() + " bs=512 skip=" + std::to_string(start));
  }
  const std::string out = sh("fsck.fat -n " + checked.string());
  return out.find("exit") != 0 && out.find("differ") == std::string::npos;
}

std::unique_ptr<DosFiles> on_drive(char letter, const fs::path& image, bool readonly = false) {
  return std::make_unique<DosFiles>(kitpc::DosSetup{{{letter, {image.string()}, readonly, std::nullopt}}, letter, ""});
}

struct FatImage : ::testing::Test {
  fs::path dir = fresh_dir("fat-image");
  fs::path image = dir / "disk.img";
};

// Each of the PC's floppy sizes by mformat, and a FAT16 hard disk by
// mkfs.fat with and without a master boot record; each filled by mcopy.
TEST_F(FatImage, ReadsWhatMtoolsWroteOnEveryKindOfDisk) {
  write_host(dir / "HELLO.TXT", "hello\r\n");
  std::string big;
  for (int i = 0; i < 30000; ++i) big += static_cast<char>('A' + i % 23);
  write_host(dir / "BIG.DAT", big);
  const struct {
    const char* make;
    const char* at;  // mtools' name of the disk
  } kinds[] = {
      {"mformat -C -f 160 -v KIT160 -i IMG ::", "IMG"},
      {"mformat -C -f 180 -v KIT180 -i IMG ::", "IMG"},
      {"mformat -C -f 320 -v KIT320 -i IMG ::", "IMG"},
      {"mformat -C -f 360 -v KIT360 -i IMG ::", "IMG"},
      {"mformat -C -f 720 -v KIT720 -i IMG ::", "IMG"},
      {"mformat -C -f 1200 -v KIT1200 -i IMG ::", "IMG"},
      {"mformat -C -f 1440 -v KIT1440 -i IMG ::", "IMG"},
      {"mformat -C -f 2880 -v KIT2880 -i IMG ::", "IMG"},
      {"mkfs.fat -C -F 16 -n KITHARD IMG 20480", "IMG"},
      // A master boot record whose first partition starts at 1 MB.
      {"truncate -s 21M IMG && printf '\\006' | dd of=IMG bs=1 seek=450 conv=notrunc 2>/dev/null && "
       "printf '\\000\\010\\000\\000\\000\\240\\000\\000' | dd of=IMG bs=1 seek=454 conv=notrunc 2>/dev/null && "
       "printf '\\125\\252' | dd of=IMG bs=1 seek=510 conv=notrunc 2>/dev/null && "
       "mkfs.fat -F 16 -n KITPART --offset 2048 IMG 20480",
       "IMG@@1M"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.make);
    fs::remove(image);
    const auto with_image = [&](std::string text) {
      for (std::size_t at; (at = text.find("IMG")) != std::string::npos;) text.replace(at, 3, image.string());
      return text;
    };
    ASSERT_EQ(sh(with_image(k.make)).find("exit"), std::string::npos);
    const std::string at = with_image(k.at);
    ASSERT_EQ(sh("mmd -i " + at + " ::/SUB ::/SUB/DEEP"), "");
    ASSERT_EQ(sh("mcopy -i " + at + " " + (dir / "HELLO.TXT").string() + " " + (dir / "BIG.DAT").string() + " ::/"),
              "");
    ASSERT_EQ(sh("mcopy -i " + at + " " + (dir / "HELLO.TXT").string() + " ::/SUB/DEEP/INNER.TXT"), "");
    ASSERT_EQ(sh("mattrib -i " + at + " +r +h ::/HELLO.TXT"), "");
    auto files = on_drive('C', image);
    Dos dos(*files);
    const std::string label = std::string(k.make).substr(std::string(k.make).find("KIT"), 7);
    const std::string shown = label.size() > 8 ? label.substr(0, 8) + "." + label.substr(8) : label;
    EXPECT_EQ(dos.find("*.*", 0x08), (std::vector<std::string>{shown.substr(0, shown.find(' ')) + ":08"}));
    EXPECT_EQ(dos.find("*.*", 0x16), (std::vector<std::string>{"SUB:10", "HELLO.TXT:23", "BIG.DAT:20"}));
    EXPECT_EQ(dos.find("*.*", 0), (std::vector<std::string>{"BIG.DAT:20"}));  // hidden is left out
    EXPECT_EQ(dos.find("SUB\\DEEP\\*.*", 0x10), (std::vector<std::string>{".:10", "..:10", "INNER.TXT:20"}));
    EXPECT_EQ(dos.read_file("hello.txt"), "hello\r\n");
    EXPECT_EQ(dos.read_file("BIG.DAT"), big);
    EXPECT_EQ(dos.read_file("C:\\SUB\\DEEP\\INNER.TXT"), "hello\r\n");
    EXPECT_EQ(dos.open("HELLO.TXT", 2), -5);  // read-only
    EXPECT_EQ(dos.open("SUB\\DEEP"), -5);     // a directory
    EXPECT_EQ(dos.open("SUB\\NONE.TXT"), -2);
    EXPECT_EQ(dos.open("NONE\\INNER.TXT"), -3);
    // The free space mdir reports.
    const kitpc::DosCall space = dos.call(0x3600);
    const std::string listing = sh("mdir -i " + at + " ::/");
    std::string digits;
    for (const char c :
         listing.substr(0, listing.find("bytes free")).substr(listing.rfind('\n', listing.find("bytes free"))))
      if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    EXPECT_EQ(std::uint64_t{space.ax} * space.bx * space.cx, std::stoull(digits)) << listing;
    files.reset();
    EXPECT_TRUE(fsck_clean(image, k.at != std::string("IMG") ? 2048 : 0));
  }
}

// What DOS writes, mcopy reads back byte for byte: files across clusters,
// directories, renames (the replacing one too), deletes, attributes, a
// file's date, and a disk written until it is full.
TEST_F(FatImage, WhatDosWritesMtoolsReadsBack) {
  ASSERT_EQ(sh("mformat -C -f 720 -v WORK -i " + image.string() + " ::").find("exit"), std::string::npos);
  std::string big;
  for (int i = 0; i < 100000; ++i) big += static_cast<char>(i * 7 % 251);
  {
    auto files = on_drive('A', image);
    Dos dos(*files);
    EXPECT_EQ(dos.mkdir("A:\\TOOLS"), 0);
    EXPECT_EQ(dos.mkdir("TOOLS\\DEEP"), 0);
    int h = dos.create("TOOLS\\DEEP\\BIG.DAT");
    for (std::size_t at = 0; at < big.size(); at += 30000) EXPECT_GT(dos.write(h, big.substr(at, 30000)), 0);
    EXPECT_EQ(dos.close(h), 0);
    for (const char* name : {"KEEP.TXT", "OLD.TXT", "GONE.TXT", "NEW.TMP"}) {
      h = dos.create(name);
      EXPECT_EQ(dos.write(h, std::string(name) + " text"), static_cast<int>(std::strlen(name)) + 5);
      EXPECT_EQ(dos.close(h), 0);
    }
    EXPECT_EQ(dos.unlink("GONE.TXT"), 0);
    EXPECT_EQ(dos.rename("KEEP.TXT", "TOOLS\\KEPT.TXT"), 0);
    EXPECT_EQ(dos.rename("NEW.TMP", "OLD.TXT", kitpc::rename_replacing), 0);
    EXPECT_EQ(dos.rename("TOOLS\\DEEP", "TOOLS\\INNER"), 0);
    EXPECT_EQ(dos.error(dos.call(0x4301, "OLD.TXT", 0, 0x03)), 0);  // read-only and hidden
    h = dos.open("OLD.TXT");
    EXPECT_EQ(dos.error(dos.call(0x5701, nullptr, static_cast<std::uint16_t>(h), (9 << 11) | (30 << 5),
                                 (11 << 9) | (3 << 5) | 4)),
              0);
    dos.close(h);
    // A file written until the disk is full keeps what fitted.
    h = dos.create("FILL.DAT");
    int total = 0;
    for (int n; (n = dos.write(h, std::string(32768, 'f'))) > 0;) total += n;
    EXPECT_EQ(dos.close(h), 0);
    const kitpc::DosCall space = dos.call(0x3600);
    EXPECT_EQ(space.bx, 0);
    EXPECT_EQ(dos.create("MORE.DAT") >= 0 ? dos.write(dos.open("MORE.DAT", 1), "x") : -1, 0);
    write_host(dir / "fill.size", std::to_string(total));
  }
  EXPECT_TRUE(fsck_clean(image));
  const std::string at = " -i " + image.string() + " ";
  EXPECT_EQ(sh("mtype" + at + "::/TOOLS/INNER/BIG.DAT"), big);
  EXPECT_EQ(sh("mtype" + at + "::/TOOLS/KEPT.TXT"), "KEEP.TXT text");
  EXPECT_EQ(sh("mtype" + at + "::/OLD.TXT"), "NEW.TMP text");
  EXPECT_NE(sh("mtype" + at + "::/GONE.TXT").find("exit"), std::string::npos);
  EXPECT_EQ(sh("mtype" + at + "::/FILL.DAT").size(), std::stoul(read_host(dir / "fill.size")));
  EXPECT_EQ(sh("mattrib" + at + "::/OLD.TXT"), "      HR     ::/OLD.TXT\n");
  EXPECT_NE(sh("mdir -a" + at + "::/OLD.TXT").find("1991-03-04   9:30"), std::string::npos)
      << sh("mdir -a" + at + "::/OLD.TXT");
}

// A kill at any moment leaves the image as the last file closed left it.
TEST_F(FatImage, AKillMidWriteLeavesEveryClosedFileWhole) {
  ASSERT_EQ(sh("mformat -C -f 1440 -i " + image.string() + " ::").find("exit"), std::string::npos);
  const pid_t child = fork();
  if (child == 0) {
    auto files = on_drive('A', image);
    Dos dos(*files);
    int h = dos.create("DONE.TXT");
    dos.write(h, std::string(5000, 'd'));
    dos.close(h);
    h = dos.create("HALF.TXT");
    dos.write(h, std::string(9000, 'h'));
    dos.mkdir("NEWDIR");
    dos.write(h, std::string(9000, 'h'));
    std::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fsck_clean(image));
  EXPECT_EQ(sh("mtype -i " + image.string() + " ::/DONE.TXT"), std::string(5000, 'd'));
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "disk.img");  // nothing left beside
}

// An image file without write permission is a write-protected disk (for
// root too), and so is any image under --readonly: DOS reads it and
// refuses to write it.
TEST_F(FatImage, AReadOnlyImageIsAWriteProtectedDisk) {
  ASSERT_EQ(sh("mformat -C -f 1440 -i " + image.string() + " ::").find("exit"), std::string::npos);
  write_host(dir / "IN.TXT", "in");
  ASSERT_EQ(sh("mcopy -i " + image.string() + " " + (dir / "IN.TXT").string() + " ::/"), "");
  const std::string before = read_host(image);
  for (const bool by_option : {false, true}) {
    SCOPED_TRACE(by_option);
    if (!by_option) fs::permissions(image, fs::perms::owner_read);
    auto files = on_drive('A', image, by_option);
    std::vector<kitpc::CriticalError> asked;
    files->critical = [&](const kitpc::CriticalError& e) {
      asked.push_back(e);
      return kitpc::CriticalAnswer::fail;
    };
    Dos dos(*files);
    EXPECT_EQ(dos.read_file("IN.TXT"), "in");
    EXPECT_EQ(dos.create("NEW.TXT"), -kitpc::dos_write_protected);
    EXPECT_EQ(dos.unlink("IN.TXT"), kitpc::dos_write_protected);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].code, 0);
    EXPECT_TRUE(asked[0].writing);
    fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_EQ(read_host(image), before);
}

// Damaged images: each gives one clear line when the drive is set up, or
// DOS's error for the file concerned, and the image stays as it was.
TEST_F(FatImage, ADamagedImageGivesAnErrorNeverACrash) {
  ASSERT_EQ(sh("mformat -C -f 1440 -i " + image.string() + " ::").find("exit"), std::string::npos);
  write_host(dir / "A.TXT", std::string(2000, 'a'));
  ASSERT_EQ(sh("mmd -i " + image.string() + " ::/SUB"), "");
  ASSERT_EQ(sh("mcopy -i " + image.string() + " " + (dir / "A.TXT").string() + " ::/"), "");
  const std::string good = read_host(image);
  // FAT at 512, root directory at 19 * 512: SUB's entry first, A.TXT's next.
  constexpr std::size_t fat = 512, root = 19 * 512, sub = root, file = root + 32;
  const struct {
    const char* what;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
    const char* setup_error;  // or the read of A.TXT's error
    int read_error;
  } cases[] = {
      {"no bytes per sector", {{11, 0}, {12, 0}}, "a damaged boot sector", 0},
      {"cut short", {}, "shorter than its boot sector says", 0},
      {"FAT32", {{22, 0}, {23, 0}}, "a FAT32 disk", 0},
      // A.TXT's chain (clusters 3, 4, 5, 6) loops back from 4 to 3.
      {"a chain that loops", {{fat + 6, 0x03}, {fat + 7, 0x60}}, nullptr, kitpc::dos_sector_not_found},
      // ...or leaves the disk.
      {"a chain off the disk", {{fat + 6, 0x00}, {fat + 7, 0x6F}}, nullptr, kitpc::dos_sector_not_found},
      {"a first cluster past the end", {{file + 26, 0xF0}, {file + 27, 0xFF}}, nullptr, kitpc::dos_sector_not_found},
      {"a size beyond the chain", {{file + 30, 0x01}}, nullptr, 0},
      {"a directory of no cluster", {{sub + 26, 0}, {sub + 27, 0}}, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    if (std::string(c.what) == "cut short") bytes.resize(bytes.size() / 2);
    for (const auto& [at, value] : c.bytes) bytes[at] = static_cast<char>(value);
    write_host(image, bytes);
    if (c.setup_error) {
      try {
        on_drive('A', image);
        ADD_FAILURE() << "no error";
      } catch (const kitpc::UsageError& e) {
        EXPECT_NE(std::string(e.what()).find(c.setup_error), std::string::npos) << e.what();
      }
      continue;
    }
    auto files = on_drive('A', image);
    Dos dos(*files);
    const int h = dos.open("A.TXT");
    ASSERT_GE(h, 5);
    int error = 0;
    std::string text = dos.read(h, 60000, &error);
    EXPECT_EQ(error, c.read_error);
    // What the chain holds of it, and no more.
    while (!text.empty() && (text = dos.read(h, 60000, &error)).size()) {}
    dos.close(h);
    dos.find("SUB\\*.*", 0x16);
    EXPECT_EQ(dos.find("*.*", 0x16).size(), 2u);
    files.reset();
    EXPECT_EQ(read_host(image), bytes);  // reading changed nothing
  }
}

}  // namespace
