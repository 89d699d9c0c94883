// No DOS path reaches a host file outside its drive's directory: crafted
// paths are opened, read, written, created, deleted, renamed, made and
// removed as directories and searched, and the host tree around the disk
// is compared before and after.
#include <fcntl.h>
#include <sys/stat.h>

#include <map>

#include "dos/beneath.h"
#include "dos_fixture.h"

namespace {

using namespace dostest;

// Every file and directory under `dir`, with its contents and mtime, not
// following links; the disk itself left out.
std::map<std::string, std::string> snapshot(const fs::path& dir, const fs::path& skip) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path p = it->path();
    if (p == skip) {
      it.disable_recursion_pending();
      continue;
    }
    struct stat st {};
    lstat(p.c_str(), &st);
    std::string value =
        std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) value += " " + read_host(p);
    out[p.string()] = value;
  }
  return out;
}

const std::string secret = "SECRET-OUTSIDE";

std::vector<std::string> crafted_paths(const fs::path& base) {
  const std::string a200(200, 'A');
  std::vector<std::string> paths = {
      "..\\outside.txt",
      "..\\..\\outside.txt",
      "\\..\\outside.txt",
      "C:..\\outside.txt",
      "C:\\..\\..\\..\\..\\..\\..\\etc\\passwd",
      "../sibling/secret.txt",
      "..\\sibling\\secret.txt",
      "C:/../sibling/secret.txt",
      "SUB\\..\\..\\outside.txt",
      "SUB\\..\\..\\..\\sibling\\secret.txt",
      "SUB\\.\\..\\..\\outside.txt",
      "SUB/../../sibling",
      "SUB/../../../",
      "...\\outside.txt",
      "....\\outside.txt",
      ". .\\outside.txt",
      "%2e%2e\\outside.txt",
      "..%5coutside.txt",
      // links that lead out
      "TOROOT\\etc\\passwd",
      "toroot/etc/hostname",
      "TOROOT",
      "TOROOT\\",
      "TOROOT\\NEW.TXT",
      "TOROOT\\TMP\\X.TXT",
      "TOSIB\\SECRET.TXT",
      "tosib\\new.txt",
      "TOSIB",
      "TOSIB\\",
      "TOSIB\\..\\outside.txt",
      "TOFILE",
      "tofile",
      "ABS\\SECRET.TXT",
      "ABS\\NEW.TXT",
      "ABS\\..\\outside.txt",
      "DEEP\\UP\\outside.txt",
      "DEEP\\UP\\SIBLING\\SECRET.TXT",
      "DEEP\\UP",
      "DEEP\\UP\\NEW",
      "C:\\DEEP\\UP\\..\\outside.txt",
      "DANGLE",
      "DANGLE.TXT",
      // absolute host paths and odd prefixes
      "/etc/passwd",
      "\\etc\\passwd",
      "//etc//passwd",
      "\\\\?\\C:\\outside.txt",
      "\\\\server\\share\\x",
      "C:\\\\..\\\\outside.txt",
      "Z:\\outside.txt",
      "1:\\outside.txt",
      ":\\outside.txt",
      base.string(),
      (base / "outside.txt").string(),
      (base / "sibling" / "secret.txt").string(),
      // devices with paths and extensions
      "NUL\\..\\..\\outside.txt",
      "CON\\..\\outside.txt",
      "C:\\CON\\..\\..\\sibling\\SECRET.TXT",
      "AUX.TXT",
      "LPT1.DAT\\..\\..\\outside.txt",
      "COM1",
      "PRN.ANY",
      "NUL.",
      "TOSIB\\NUL",
      "TOROOT\\DEV\\NULL",
      "CLOCK$",
      // over-long names
      a200,
      a200 + ".TXT",
      "SUB\\" + a200,
      a200 + "\\..\\..\\outside.txt",
      std::string(60, '.') + "\\outside.txt",
      std::string(127, '\\') + "outside.txt",
      // control characters and the shell's
      "A\x01"
      "B.TXT",
      "\x1b[2J",
      "FILE\nNAME",
      "TAB\tX",
      "\x7f",
      "\x01\x02\x03",
      "$HOME\\x",
      "`id`.txt",
      "$(touch x)",
      "a;rm -rf",
      "*.*\\..\\..",
      "?\\..\\outside.txt",
      "~\\outside.txt",
      "\xff\xfe.TXT",
  };
  return paths;
}

struct Confinement : ::testing::TestWithParam<bool> {
  fs::path base = fresh_dir("dos-confined"), disk = base / "disk";

  Confinement() {
    write_host(base / "outside.txt", secret);
    write_host(base / "sibling" / "secret.txt", secret);
    write_host(disk / "SUB" / "IN.TXT", "inside");
    write_host(disk / "DEEP" / "FILE.TXT", "deep");
    fs::create_directory_symlink("/", disk / "toroot");
    fs::create_directory_symlink("../sibling", disk / "tosib");
    fs::create_symlink("../outside.txt", disk / "tofile");
    fs::create_directory_symlink(base / "sibling", disk / "abs");
    fs::create_directory_symlink("../..", disk / "DEEP" / "up");
    fs::create_symlink(base / "sibling" / "missing.txt", disk / "dangle");
    fs::create_symlink(base / "sibling" / "missing.txt", disk / "DANGLE.TXT");
    kitpc::use_openat2(GetParam());
  }
  ~Confinement() override { kitpc::use_openat2(true); }
};

TEST_P(Confinement, NoCraftedPathReachesOutsideTheDrive) {
  const fs::path host_cwd = fs::current_path();
  const auto outside_before = snapshot(base, disk);
  const auto host_files = [&] {
    std::string seen;
    for (const char* f : {"/etc/passwd", "/etc/hostname", "/NEW.TXT", "/TMP/X.TXT", "/tmp/X.TXT", "/x", "/DEV/NULL"}) {
      struct stat st {};
      seen += std::string(f) + (lstat(f, &st) == 0 ? " " + std::to_string(st.st_mtim.tv_nsec) : " none") + "\n";
    }
    for (const auto& e : fs::directory_iterator(host_cwd)) seen += e.path().string() + "\n";
    return seen;
  };
  const std::string host_before = host_files();
  const std::vector<std::string> paths = crafted_paths(base);
  ASSERT_GE(paths.size(), 50u);
  kitpc::DosFiles files(kitpc::DosSetup{{{'C', {disk.string()}, false, std::nullopt}}, 'C', ""});
  Dos dos(files);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    for (int mode = 0; mode <= 2; ++mode) {
      const int h = dos.open(path, mode);
      if (h < 0) continue;
      EXPECT_EQ(dos.read(h, 200).find("SECRET"), std::string::npos);
      dos.write(h, "written through " + path);
      dos.close(h);
    }
    const int h = dos.create(path);
    if (h >= 0) {
      dos.write(h, "created");
      dos.close(h);
    }
    dos.unlink(path);
    dos.mkdir(path);
    dos.rmdir(path);
    dos.rename(path, "SUB\\MOVED.TXT");
    dos.rename("SUB\\IN.TXT", path);
    dos.rename(path, "SUB\\IN.TXT");
    kitpc::DosCall attrib = dos.call(0x4301, path.c_str(), 0, 1);
    (void)attrib;
    for (const std::string& name : dos.find(path, 0x16)) EXPECT_EQ(name.find("SECRET"), std::string::npos);
    if (dos.chdir(path) == 0) {
      for (const std::string& name : dos.find("*.*", 0x16)) {
        EXPECT_NE(name, "SECRET.TXT:20");
        EXPECT_NE(name, "OUTSIDE.TXT:20");
      }
      EXPECT_EQ(dos.read_file("..\\..\\..\\OUTSIDE.TXT").find("SECRET"), std::string::npos);
      dos.chdir("C:\\");
    }
  }
  EXPECT_EQ(snapshot(base, disk), outside_before);
  EXPECT_EQ(host_files(), host_before);
  EXPECT_EQ(fs::current_path(), host_cwd);
  EXPECT_TRUE(fs::is_symlink(disk / "toroot"));
  EXPECT_TRUE(fs::is_symlink(disk / "tosib"));
  // The disk's own files are still reached.
  EXPECT_EQ(dos.read_file("C:\\DEEP\\FILE.TXT"), "deep");
}

INSTANTIATE_TEST_SUITE_P(OpenBeneath, Confinement, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "openat2" : "walk"; });

// The lowest layer refuses what never names a place beneath the directory.
TEST(OpenBeneath, RefusesPathsThatAreNotPlainlyBeneath) {
  const fs::path base = fresh_dir("dos-beneath");
  write_host(base / "disk" / "f", "x");
  const kitpc::HostFd root(open((base / "disk").c_str(), O_PATH | O_DIRECTORY));
  for (const char* bad : {"", "/etc/passwd", "..", "../disk/f", "a//f", "./f", "f/", "f/.."})
    EXPECT_FALSE(kitpc::open_beneath(root.get(), bad, O_RDONLY)) << bad;
  EXPECT_TRUE(kitpc::open_beneath(root.get(), "f", O_RDONLY));
}

}  // namespace
