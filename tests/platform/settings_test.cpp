// The settings files: the lab's, the user's, the command line over both;
// --show-settings; a bad line; the board file of a login.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/kit_run.h"

namespace fs = std::filesystem;
using kittest::kit_command;

namespace {

// A lab's and a user's settings file in a directory of the test's own.
struct SettingsFiles {
  fs::path dir = fs::path(testing::TempDir()) / ("settings-" + std::to_string(getpid()));
  fs::path lab = dir / "lab.conf", user = dir / "config" / "kit" / "kit.conf";
  SettingsFiles(const std::string& lab_text, const std::string& user_text) {
    fs::remove_all(dir);
    fs::create_directories(user.parent_path());
    if (!lab_text.empty()) std::ofstream(lab) << lab_text;
    if (!user_text.empty()) std::ofstream(user) << user_text;
  }
  ~SettingsFiles() { fs::remove_all(dir); }
  kittest::Environment environment(kittest::Environment more = {}) const {
    more.push_back({"KIT_LAB_SETTINGS", lab.string()});
    more.push_back({"XDG_CONFIG_HOME", (dir / "config").string()});
    return more;
  }
  // The time the log's last line (the run's stop) was written at.
  std::string stop_time(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"--display", "headless", "--log", (dir / "log").string()};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("ledswitch");
    const kittest::Command c = kit_command(all, environment());
    EXPECT_EQ(c.exit_code, 124) << c.err;
    std::ifstream in(dir / "log");
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return last;
  }
};

}  // namespace

TEST(Settings, TheCommandLineWinsOverTheUsersFileAndItOverTheLabs) {
  const SettingsFiles only_lab("# the lab's\nuntil = 3s\n", "");
  EXPECT_EQ(only_lab.stop_time({}), "3000.000 stop");
  const SettingsFiles both("until = 3s\nmodule = dc\n", "until=2s\n");
  EXPECT_EQ(both.stop_time({}), "2000.000 stop");
  EXPECT_EQ(both.stop_time({"--until", "1s"}), "1000.000 stop");
  const kittest::Command shown = kit_command({"--show-settings", "--until", "1s"}, both.environment());
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  for (const std::string& line :
       std::vector<std::string>{"  " + both.lab.string() + "\n",
                                std::string("  until = 1s                            from the command line\n"),
                                "  module = dc                           from " + both.lab.string() + ":2\n",
                                "  until = 2s                            from " + both.user.string() + ":1, replaced\n",
                                "  until = 3s                            from " + both.lab.string() + ":1, replaced\n"})
    EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\n" << shown.out;
}

TEST(Settings, AKeyGivenLaterReplacesEveryValueOfItGivenEarlier) {
  // The lab's A: and B: give way to the user's one A:, which would clash with either.
  const SettingsFiles files("", "");
  fs::create_directories(files.dir / "lab-a");
  fs::create_directories(files.dir / "mine");
  std::ofstream(files.lab) << "drive = A=" << (files.dir / "lab-a").string()
                           << "\ndrive = B=" << (files.dir / "lab-a").string() << "\n";
  const kittest::Command c =
      kit_command({"--show-settings", "--drive", "A=" + (files.dir / "mine").string()}, files.environment());
  EXPECT_EQ(c.exit_code, 0) << c.err;
  EXPECT_NE(c.out.find("drive = A=" + (files.dir / "mine").string()), std::string::npos) << c.out;
  EXPECT_NE(c.out.find(":2, replaced"), std::string::npos) << c.out;
  EXPECT_EQ(files.stop_time({"--until", "1ms", "--drive", "A=" + (files.dir / "mine").string()}), "1.000 stop");
}

TEST(Settings, ABadLineIsOneErrorNamingTheFileAndLineAndExitCodeTwo) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"display = headless\nnonsense\n", ":2: expected key = value, not nonsense"},
      {"\n# a comment\ncolour = red\n", ":3: unknown setting colour"},
      {"display = paper\n", ":1: --display: expected window, terminal or headless, not paper"},
      {"= headless\n", ":1: expected key = value"},
      {"drive = C=/nonexistent/dir\n", ":1: --drive: no directory or disk image /nonexistent/dir"},
      {"board-file = here\n", ":1: board-file: expected user, login or a file"},
  };
  for (const auto& [text, message] : cases)
    for (const bool lab : {true, false}) {
      const SettingsFiles files(lab ? text : "", lab ? "" : text);
      const kittest::Command c = kit_command({"list"}, files.environment());
      EXPECT_EQ(c.exit_code, 2) << text;
      const std::string expected = "kit: " + (lab ? files.lab : files.user).string() + message;
      EXPECT_EQ(c.err.rfind(expected, 0), 0u) << c.err << "\nexpected: " << expected;
      EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1) << c.err;
      EXPECT_EQ(c.out, "") << text;
    }
}

TEST(Settings, ABoardFilePerLoginPerUserOrNamed) {
  const SettingsFiles files("board-file = login\n", "");
  const fs::path runtime = files.dir / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const auto run = [&](const std::string& session, std::vector<std::string> args) {
    args.insert(args.begin(), {"--display", "headless", "--until", "1ms"});
    args.push_back("ledswitch");
    kittest::Environment environment = {{"XDG_RUNTIME_DIR", runtime.string()}};
    if (!session.empty()) environment.push_back({"XDG_SESSION_ID", session});
    return kit_command(args, files.environment(environment));
  };
  // Two logins of one account, each on a board of its own; the headless
  // run's board is its own unless named, so the runs name the sim board.
  EXPECT_EQ(run("c7", {"--board", "sim"}).exit_code, 124);
  EXPECT_EQ(run("c8", {"--board", "sim"}).exit_code, 124);
  EXPECT_TRUE(fs::exists(runtime / "kit-board-c7"));
  EXPECT_TRUE(fs::exists(runtime / "kit-board-c8"));
  // --board sim:FILE names the board whatever board-file says.
  EXPECT_EQ(run("c7", {"--board", "sim:" + (files.dir / "named").string()}).exit_code, 124);
  EXPECT_TRUE(fs::exists(files.dir / "named"));
  // The command line's board-file over the lab's.
  EXPECT_EQ(run("", {"--board", "sim", "--board-file", (files.dir / "mine").string()}).exit_code, 124);
  EXPECT_TRUE(fs::exists(files.dir / "mine"));
  // A login without a session, or a session name that is no name, is one line.
  for (const std::string& session : {std::string(), std::string("../../x")}) {
    const kittest::Command c = run(session, {"--board", "sim"});
    EXPECT_EQ(c.exit_code, 2) << session;
    EXPECT_EQ(c.err.rfind("kit: " + files.lab.string() + ":1: board-file = login: ", 0), 0u) << c.err;
  }
}
