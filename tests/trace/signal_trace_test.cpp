/*
 * Runs programs with tracing on, or drives SignalTrace directly, and checks the VCD file that
 * results. read_vcd turns the file into a Vcd and checks its syntax on the way, so each test that
 * uses it also tests the format; data_steps then folds the single-wire changes back into output
 * bytes. The TraceReaders fixture makes the same kind of trace but hands it to sigrok-cli and
 * GTKWave, and those tests skip when the tools are not installed. Files go under temporary paths
 * that carry the process id, so test processes running side by side do not share them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <fstream>
#include <cmath>
#include <map>
#include <tuple>
#include <sstream>

#include "support/kit_run.h"
#include "support/xvfb_server.h"
#include "trace/signal_trace.h"

namespace {

// What a waveform viewer takes from a VCD file of one-bit wires.
struct Vcd {
  std::vector<std::string> sections;  // $date, $version, ... in file order
  std::string timescale, scope;
  std::vector<std::string> names;      // in declaration order
  std::map<std::string, int> initial;  // from $dumpvars
  struct Change {
    long long time_us;
    std::string name;
    int value;
  };
  std::vector<Change> changes;
  long long end_us = 0;

  // The byte formed by the wires D0..D7 after each timestamp where one changed.
  std::vector<std::pair<long long, int>> data_steps() const {
    std::vector<std::pair<long long, int>> steps;
    int byte = 0;
    // Start from the dumped levels, since changes holds only differences. A D wire missing from
    // $dumpvars makes at() throw here.
    for (int bit = 0; bit < 8; ++bit) byte |= initial.at("D" + std::to_string(bit)) << bit;
    for (const Change& c : changes) {
      if (c.name[0] != 'D') continue;
      const int bit = c.name[1] - '0';
      byte = (byte & ~(1 << bit)) | (c.value << bit);
      // Wires that change together come as separate entries with one time, so the last step is
      // overwritten instead of a new one added. Going from 0x01 to 0x02 is two changes, D0 to 0
      // and D1 to 1; without the merge a half-made 0x00 or 0x03 would count as a step.
      if (!steps.empty() && steps.back().first == c.time_us) steps.back().second = byte;
      else steps.emplace_back(c.time_us, byte);
    }
    return steps;
  }
  // The status wires carry a switch name after the line, as in S6_SW0, so the tests look them up
  // by prefix. The first match in declaration order wins; no match gives an empty string.
  std::string name_starting(const std::string& prefix) const {
    for (const std::string& n : names)
      if (n.rfind(prefix, 0) == 0) return n;
    return "";
  }
};

// Reads the file as tokens separated by white space and walks them once. Format errors are
// reported with EXPECT, so reading goes on and one run can show several of them.
Vcd read_vcd(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  Vcd vcd;
  std::map<std::string, std::string> name_of;
  std::map<std::string, int> current;
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  // Below zero, so that a first timestamp of #0 still counts as an increase.
  long long now = -1;
  bool dumping = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    // Collects the words up to $end and leaves i on that $end, which the loop then steps over. The
    // reference t still names the keyword afterwards, because tokens no longer grows.
    auto until_end = [&] {
      std::vector<std::string> words;
      while (++i < tokens.size() && tokens[i] != "$end") words.push_back(tokens[i]);
      return words;
    };
    // The body of $dumpvars is value tokens, not words, so it is not taken by until_end: the flag
    // sends those values to initial until the matching $end. This also keeps $dumpvars out of
    // sections.
    if (t == "$dumpvars") {
      dumping = true;
    } else if (t == "$end" && dumping) {
      dumping = false;
    } else if (t[0] == '$') {
      vcd.sections.push_back(t);
      const std::vector<std::string> words = until_end();
      if (t == "$timescale") {
        for (const std::string& w : words) vcd.timescale += (vcd.timescale.empty() ? "" : " ") + w;
      } else if (t == "$scope" && words.size() == 2) {
        vcd.scope = words[0] + " " + words[1];
      } else if (t == "$var") {
        EXPECT_EQ(words.size(), 4u);
        EXPECT_EQ(words[0], "wire");
        EXPECT_EQ(words[1], "1");
        name_of[words[2]] = words[3];
        vcd.names.push_back(words[3]);
      }
    } else if (t[0] == '#') {
      // Strictly increasing, so everything that happens at one time must stand under a single
      // timestamp. The last one read becomes end_us, even if no change follows it.
      const long long time = std::stoll(t.substr(1));
      EXPECT_GT(time, now) << "timestamps must increase";
      now = time;
      vcd.end_us = time;
    } else {
      // Value and identifier are one token: in 1! the value is 1 and the identifier is !, which
      // name_of turns into the declared name.
      EXPECT_TRUE(t[0] == '0' || t[0] == '1') << t;
      EXPECT_EQ(name_of.count(t.substr(1)), 1u) << t;
      const std::string& name = name_of[t.substr(1)];
      const int value = t[0] - '0';
      if (dumping) {
        vcd.initial[name] = value;
        current[name] = value;
      } else {
        // Compared with the level the wire has now, so writing the same level twice is an error. A
        // wire that had no value in $dumpvars makes at() throw.
        EXPECT_NE(current.at(name), value) << name << " at " << now << " did not change";
        current[name] = value;
        vcd.changes.push_back({now, name, value});
      }
    }
  }
  return vcd;
}

// The trace of a ledswitch run: SW0 starts the light running left at 0 ms,
// and is pressed again from 3500 to 4500 ms, across the read at 4000 ms.
TEST(SignalTrace, FollowsTheDataLinesAndTheSwitchesAsTheProgramSawThem) {
  const auto dir = std::filesystem::temp_directory_path() / ("kit-trace-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto trace = dir / "ledswitch.vcd";
  const auto run = kittest::run_kit("ledswitch", "0 sw 0 down\n100 sw 0 up\n3500 sw 0 down\n4500 sw 0 up\n7000 key x\n",
                                    {"--trace", trace.string()});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const Vcd vcd = read_vcd(trace);

  EXPECT_EQ(vcd.sections, (std::vector<std::string>{"$date", "$version", "$comment", "$timescale", "$scope",
                                                    "$var",  "$var",     "$var",     "$var",       "$var",
                                                    "$var",  "$var",     "$var",     "$var",       "$var",
                                                    "$var",  "$var",     "$var",     "$upscope",   "$enddefinitions"}));
  EXPECT_EQ(vcd.timescale, "1 us");
  EXPECT_EQ(vcd.scope, "module board");
  for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(vcd.names[bit], "D" + std::to_string(bit));
  for (int bit = 3; bit <= 7; ++bit) EXPECT_NE(vcd.name_starting("S" + std::to_string(bit)), "") << bit;
  // Eight data wires and five status wires, each with a starting level.
  ASSERT_EQ(vcd.initial.size(), 13u);

  // The latch of a fresh board, then one step every 2000 ms.
  const auto steps = vcd.data_steps();
  const std::vector<std::pair<int, int>> expected = {{0, 0x01}, {2000, 0x02}, {4000, 0x04}, {6000, 0x08}};
  // Fatal on a mismatch, because the loop indexes both lists by the same k.
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t k = 0; k < steps.size(); ++k) {
    EXPECT_NEAR(steps[k].first / 1000.0, expected[k].first, 5.0) << k;
    EXPECT_EQ(steps[k].second, expected[k].second) << k;
  }

  // SW0 on ACK: low while seen pressed, from the first read on.
  const std::string ack = vcd.name_starting("S6");
  EXPECT_EQ(vcd.initial.at(ack), 0);
  std::vector<std::pair<long long, int>> ack_changes;
  for (const auto& c : vcd.changes) {
    if (c.name[0] == 'S') {
      EXPECT_EQ(c.name, ack) << "only SW0 was pressed";
    }
    if (c.name == ack) ack_changes.emplace_back(c.time_us, c.value);
  }
  // The times are those of the reads, not of the switch events: the release at 100 ms appears at
  // 2000, the press at 3500 at 4000, and the release at 4500 at 6000.
  const std::vector<std::pair<int, int>> expected_ack = {{2000, 1}, {4000, 0}, {6000, 1}};
  ASSERT_EQ(ack_changes.size(), expected_ack.size());
  for (std::size_t k = 0; k < ack_changes.size(); ++k) {
    EXPECT_NEAR(ack_changes[k].first / 1000.0, expected_ack[k].first, 5.0) << k;
    EXPECT_EQ(ack_changes[k].second, expected_ack[k].second) << k;
  }
  for (const char* released : {"S3", "S4", "S5"}) EXPECT_EQ(vcd.initial.at(vcd.name_starting(released)), 1);
  // S7 has the opposite sense to the other status lines: released, it reads 0.
  EXPECT_EQ(vcd.initial.at(vcd.name_starting("S7")), 0);

  // The trace lasts as long as the run.
  EXPECT_NEAR(vcd.end_us / 1000.0, run.log.back().time_ms, 0.01);
  std::filesystem::remove_all(dir);
}

// The shell's command -v exits with 0 when it finds the tool; its output is thrown away.
bool on_path(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// The standard output of a shell command line.
std::string output_of(const std::string& command) {
  // Stays empty if popen fails, so a caller sees that as missing text.
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The ledswitch run of the first test again, with the trace read by the
// viewers themselves: sigrok's reader (PulseView's) takes every line, and
// GTKWave opens the save file with the buses beside the lines.
class TraceReaders : public ::testing::Test {
 protected:
  // A fatal failure in here makes gtest skip the test body, so the readers are not given a trace
  // from a failed run; TearDown still removes the directory.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kit-trace-readers-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    trace_ = dir_ / "ledswitch.vcd";
    run_ = kittest::run_kit("ledswitch", "0 sw 0 down\n100 sw 0 up\n3500 sw 0 down\n4500 sw 0 up\n7000 key x\n",
                            {"--trace", trace_.string()});
    ASSERT_EQ(run_.exit_code, 0) << run_.stderr_text;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_, trace_;
  kittest::Run run_;
};

TEST_F(TraceReaders, SigrokReadsEveryLine) {
  if (!on_path("sigrok-cli")) GTEST_SKIP() << "no sigrok-cli";
  // One sample a millisecond, the channels in the trace's order.
  std::istringstream csv(output_of("sigrok-cli -i " + trace_.string() + " -I vcd:downsample=1000 -O csv 2>&1"));
  std::vector<std::string> rows;
  std::string channels;
  for (std::string line; std::getline(csv, line);) {
    if (line.rfind("; Channels", 0) == 0) channels = line;
    // Sample rows begin with a digit of the first channel. Other lines, such as headings and the
    // messages merged in by 2>&1, must not enter rows, or the row index would no longer be the
    // time in milliseconds.
    if (!line.empty() && (line[0] == '0' || line[0] == '1')) rows.push_back(line);
  }
  EXPECT_NE(channels.find("D0, D1, D2, D3, D4, D5, D6, D7, S3_SW4, S4_SW3, S5_SW2, S6_SW0, S7_SW1"), std::string::npos)
      << channels;
  ASSERT_GE(rows.size(), 7500u);
  auto data_at = [&](std::size_t ms) {
    int byte = 0;
    // Each value is one character followed by a comma, so channel n stands at position 2 * n of
    // the row.
    for (int bit = 0; bit < 8; ++bit) byte |= (rows[ms][std::size_t(2 * bit)] - '0') << bit;
    return byte;
  };
  // Channel 11 is S6: eight data channels, then S3, S4 and S5 come before it.
  auto sw0_at = [&](std::size_t ms) { return rows[ms][2 * 11] - '0'; };
  // Sampled midway between the steps at 0, 2000, 4000 and 6000 ms, so a few milliseconds of
  // lateness cannot change the result.
  for (const auto& [ms, data, ack] :
       std::vector<std::tuple<int, int, int>>{{1000, 0x01, 0}, {3000, 0x02, 1}, {5000, 0x04, 0}, {7000, 0x08, 1}}) {
    EXPECT_EQ(data_at(std::size_t(ms)), data) << ms;
    EXPECT_EQ(sw0_at(std::size_t(ms)), ack) << ms;
  }
}

TEST_F(TraceReaders, GtkwaveOpensTheSaveFileWithTheBuses) {
  if (!on_path("gtkwave") || !kittest::XvfbServer::installed()) GTEST_SKIP() << "no gtkwave or no Xvfb";
  const auto save = dir_ / "ledswitch.gtkw";
  ASSERT_TRUE(std::filesystem::exists(save));
  // Must outlive the gtkwave call below, which draws on its display.
  const kittest::XvfbServer server;
  ASSERT_FALSE(server.display().empty());
  const auto script = dir_ / "ask.tcl";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // script before gtkwave reads it. Marker times are in the trace's microseconds, so 1000000 is
  // 1000 ms.
  std::ofstream(script) << "puts \"signals: [gtkwave::getDisplayedSignals]\"\n"
                           "puts \"zoom: [gtkwave::getZoomFactor] end: [gtkwave::getMaxTime]\"\n"
                           "foreach t {1000000 3000000 5000000 7000000} {\n"
                           "  gtkwave::setMarker $t\n"
                           "  puts \"at $t: [gtkwave::getTraceValueAtMarkerFromName {board.D[7:0]}]"
                           " [gtkwave::getTraceValueAtMarkerFromName {board.S[7:3]}]\"\n"
                           "}\n"
                           "gtkwave::/File/Quit\n";
  // HOME points at the test directory to keep the user's own gtkwave settings out, and timeout
  // ends a viewer that never reaches the script's Quit.
  const std::string out =
      output_of("cd " + dir_.string() + " && DISPLAY=" + server.display() + " HOME=" + dir_.string() +
                " timeout 60 gtkwave -S ask.tcl " + save.string() + " 2>/dev/null");
  // The buses are shown by their wires, D7 first; then each line alone, in order.
  EXPECT_NE(out.find("signals: board.D7 board.D6 board.D5 board.D4 board.D3 board.D2 board.D1 board.D0 "
                     "board.D0 board.D1 board.D2 board.D3 board.D4 board.D5 board.D6 board.D7 "
                     "board.S7_SW1 board.S6_SW0 board.S5_SW2 board.S4_SW3 board.S3_SW4 "
                     "board.S3_SW4 board.S4_SW3 board.S5_SW2 board.S6_SW0 board.S7_SW1"),
            std::string::npos)
      << out;
  // The status bus is S7..S3: SW0 on S6 pressed reads 0.
  for (const char* value : {"at 1000000: 01 07", "at 3000000: 02 0F", "at 5000000: 04 07", "at 7000000: 08 0F"})
    EXPECT_NE(out.find(value), std::string::npos) << value << "\n" << out;
  // The whole run fits in the save file's 900 pixels of waves, and fills more than half of them.
  double zoom = 0;
  long long end = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + out.find("zoom: "), "zoom: %lf end: %lld", &zoom, &end), 2) << out;
  EXPECT_NEAR(end / 1000.0, run_.log.back().time_ms, 0.01);
  // The zoom is a negative power of two: -14 means 16384 us a pixel, so 900 pixels show 14745600
  // us. For a run of 8000000 us that passes both checks, being at least the run and less than
  // twice it.
  const double shown_us = std::pow(2.0, -zoom) * 900;
  EXPECT_GE(shown_us, end);
  EXPECT_LT(shown_us, 2.0 * end);
}

// The next run starts from the latch the previous one left.
TEST(SignalTrace, StartsFromTheLatchAsFound) {
  const auto dir = std::filesystem::temp_directory_path() / ("kit-trace-latch-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string board = "sim:" + (dir / "board").string();
  // The board lives under dir, so its latch outlasts this process. The key at 2500 ms ends the run
  // before a third pattern, leaving 0x02.
  const auto first = kittest::run_kit("ledswitch", "0 sw 0 down\n100 sw 0 up\n2500 key x\n", {"--board", board});
  ASSERT_EQ(first.outs().back(), "0002");
  const auto trace = dir / "second.vcd";
  const auto run = kittest::run_kit("ledswitch", "", {"--board", board, "--until", "1s", "--trace", trace.string()});
  EXPECT_EQ(run.exit_code, 124) << run.stderr_text;
  const Vcd vcd = read_vcd(trace);
  ASSERT_EQ(vcd.initial.size(), 13u);
  for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(vcd.initial.at("D" + std::to_string(bit)), bit == 1) << bit;
  for (const char* line : {"S3", "S4", "S5", "S6"}) EXPECT_EQ(vcd.initial.at(vcd.name_starting(line)), 1);
  EXPECT_EQ(vcd.initial.at(vcd.name_starting("S7")), 0);
  // No switch is pressed in the second run, so the latch is known from $dumpvars alone.
  EXPECT_TRUE(vcd.changes.empty());
  std::filesystem::remove_all(dir);
}

// Written before the first read, the status lines start released; reads
// and writes that change nothing add nothing.
TEST(SignalTrace, RecordsOnlyChanges) {
  const auto path = std::filesystem::temp_directory_path() / ("kit-trace-unit-" + std::to_string(getpid()) + ".vcd");
  {
    // The second argument is the latch at the start, which is why writing 0x80 at 5 leaves no
    // change.
    kitpc::SignalTrace trace(path.string(), 0x80);
    trace.data(5, 0x80);
    trace.data(10, 0x81);
    trace.status(20, 0x7E);  // released; the low bits are not traced
    trace.status(30, 0x3F);  // SW0
    // Same time as the status change before it: both must go under one #30, or read_vcd would
    // report a timestamp that does not increase.
    trace.data(30, 0x01);
    trace.close(40);
  }
  const Vcd vcd = read_vcd(path);
  EXPECT_EQ(vcd.initial.at("D7"), 1);
  EXPECT_EQ(vcd.initial.at(vcd.name_starting("S6")), 1);
  // 0x80 to 0x81 raises D0 and 0x81 to 0x01 drops only D7. With S6 falling between them, that
  // makes the three changes checked next.
  EXPECT_EQ(vcd.data_steps(), (std::vector<std::pair<long long, int>>{{10, 0x81}, {30, 0x01}}));
  ASSERT_EQ(vcd.changes.size(), 3u);
  EXPECT_EQ(vcd.changes[1].name, vcd.name_starting("S6"));
  EXPECT_EQ(vcd.changes[1].time_us, 30);
  // Nothing changes at 40, yet the closing time is in the file.
  EXPECT_EQ(vcd.end_us, 40);
  std::filesystem::remove(path);
}

}  // namespace
