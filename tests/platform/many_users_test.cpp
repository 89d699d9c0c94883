// Two users of one machine, each with a board, a demo machine and settings
// of their own that the other can neither see nor change.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/kit_run.h"

namespace fs = std::filesystem;

namespace {

// A user of the machine with a home of their own in the test's directory.
struct User {
  int uid;
  fs::path home;
  fs::path runtime() const { return home / "runtime"; }
  fs::path data() const { return home / "data"; }
  fs::path config() const { return home / "config"; }
  fs::path board() const { return runtime() / "kit-board"; }

  User(int id, const fs::path& top) : uid(id), home(top / ("u" + std::to_string(id))) {
    for (const fs::path& dir : {runtime(), data(), config() / "kit"}) fs::create_directories(dir);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(home)) chown(e.path().c_str(), uid, uid);
    chown(home.c_str(), uid, uid);
    fs::permissions(home, fs::perms::owner_all);
    fs::permissions(runtime(), fs::perms::owner_all);
  }
  // kit ARGS as this user, in a login of their own.
  kittest::Command kit(std::vector<std::string> args, kittest::Environment environment = {}) const {
    const std::string id = std::to_string(uid);
    args.insert(args.begin(),
                {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", (kittest::bin_dir() / "kit").string()});
    environment.insert(environment.begin(), {{"HOME", home.string()},
                                             {"TMPDIR", home.string()},
                                             {"XDG_RUNTIME_DIR", runtime().string()},
                                             {"XDG_DATA_HOME", data().string()},
                                             {"XDG_CONFIG_HOME", config().string()}});
    return kittest::kit_command_at("/usr/bin/setpriv", args, environment);
  }
  void write_settings(const std::string& text) const {
    const fs::path file = config() / "kit" / "kit.conf";
    std::ofstream(file) << text;
    chown(file.c_str(), uid, uid);
  }
};

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(ManyUsers, TwoUsersNeverSeeOrChangeEachOthersBoardDemoMachineOrSettings) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as two users";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv (util-linux)";
  // The test's own directory, which the two users may pass through (not list).
  const fs::path top = fs::path(testing::TempDir()) / ("many-users-" + std::to_string(getpid()));
  fs::create_directories(top);
  for (const fs::path& dir : {fs::path(testing::TempDir()), top})
    fs::permissions(dir, fs::perms::others_exec, fs::perm_options::add);
  const User a(64101, top), b(64102, top);
  a.write_settings("until = 2s\n");
  b.write_settings("until = 3s\n");

  // Each runs on a board, a demo machine and settings of their own.
  const kittest::Command first = a.kit(
      {"--display", "headless", "--board", "sim:" + a.board().string(), "--log", (a.home / "log").string(), "install"});
  ASSERT_EQ(first.exit_code, 124) << first.err;
  EXPECT_NE(read_bytes(a.home / "log").find("2000.000 stop"), std::string::npos) << "A's own settings";
  const kittest::Command second = b.kit({"--display", "headless", "--until", "1ms", "install"});
  EXPECT_EQ(second.exit_code, 124) << second.err;
  struct stat st {};
  ASSERT_EQ(stat((a.data() / "kit").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "A's kit data directory is open to others";
  ASSERT_EQ(stat(a.board().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "A's board file is open to others";

  // B cannot reach A's board, demo disks or settings: one line each, exit 2, and A's are as they were.
  const std::string board_before = read_bytes(a.board());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--display", "headless", "--board", "sim:" + a.board().string(), "--until", "1ms",
                                 "ledswitch"},
        {"--display", "headless", "--drive", "C=" + (a.data() / "kit" / "install" / "hd").string(), "--until", "1ms",
         "install"}}) {
    const kittest::Command c = b.kit(args);
    EXPECT_EQ(c.exit_code, 2) << args[3];
    EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1) << c.err;
  }
  const kittest::Command settings = b.kit({"list"}, {{"XDG_CONFIG_HOME", a.config().string()}});
  EXPECT_EQ(settings.exit_code, 2);
  EXPECT_EQ(settings.err.rfind("kit: cannot read the settings file " + (a.config() / "kit" / "kit.conf").string(), 0),
            0u)
      << settings.err;
  EXPECT_EQ(read_bytes(a.board()), board_before);
  EXPECT_TRUE(fs::is_directory(a.data() / "kit" / "install" / "hd" / "ZQ"));
  fs::remove_all(top);
}
