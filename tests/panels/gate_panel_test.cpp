// The gate panel, project and its short-step build trainpanel, run as a
// user would: what the menu, the switches and the keys do to the gate, on
// the board (the port writes, the gate model) and in the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "panel_support.h"
#include "ports/board_store.h"

using namespace paneltest;

namespace {
const std::set<std::string> motor_patterns = {"0003", "0006", "000c", "0009"};

// The first row of the gate panel's red fill, left of its first window,
// as an offset below the open position; -1 when the panel is not there.
int panel_offset(const Frame& f) {
  for (int y = 291; y <= 400; ++y)
    if (at(f, 265, y) == 12) return y - 291;
  return -1;
}

std::vector<kittest::LogLine> motor_writes(const kittest::Run& run) {
  std::vector<kittest::LogLine> out;
  for (const auto& l : run.events("out"))
    if (motor_patterns.count(l.args.substr(5))) out.push_back(l);
  return out;
}

// The event after the one at `time_ms` with this word.
const kittest::LogLine* next_event(const kittest::Run& run, double time_ms, const std::string& word) {
  for (const auto& l : run.log)
    if (l.time_ms >= time_ms && l.word == word) return &l;
  return nullptr;
}
}  // namespace

TEST(GatePanel, AtStartTheGateIsOpenAndOnlyCloseMovesIt) {
  const auto start = temp_file("start.png");
  const auto board = temp_file("board");
  const std::string script = "1000 snap " + start.string() +
                             "\n"
                             "2000 sw 0 down\n"  // open switch: already open
                             "3000 sw 0 up\n"
                             "4000 click 555 280\n"  // OPEN: already open
                             "7000 click 555 305\n"
                             "7000 click 555 305\n"  // CLOSE twice between two polls: ignored
                             "10000 status 0x7E\n"   // bytes that start nothing, not even the stars
                             "12000 status 0x1F\n"   // SW0 and SW2 at once
                             "15000 status auto\n"
                             "20000 key Esc\n";
  const auto run = kittest::run_kit("trainpanel", script, {"--board", "sim:" + board.string()});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(motor_writes(run).empty());
  EXPECT_FALSE(run.events("out").empty());
  for (const auto& l : run.events("out")) {
    EXPECT_TRUE(l.args == "0378 0011" || l.args == "0378 0001") << l.time_ms << " " << l.args;
    EXPECT_FALSE(l.time_ms > 10600 && l.time_ms < 15000) << "idle animation under status " << l.time_ms;
  }
  // Esc, seen within a pass of the animation; the gate is open: 10000 ms, the end.
  const double end = run.events("exit").at(0).time_ms;
  EXPECT_GE(end, 30000);
  EXPECT_LE(end, 30000 + 500 + 1600);

  const auto p = picture(start);
  std::filesystem::remove(start);
  ASSERT_TRUE(p);
  EXPECT_EQ(panel_offset(*p), 0);
  EXPECT_EQ(at(*p, 300, 290), 15);  // the open panel's white frame
  EXPECT_EQ(at(*p, 510, 295), 15);  // CLOSE raised: white top-left edges, black bottom-right
  EXPECT_EQ(at(*p, 600, 315), 0);
  EXPECT_EQ(at(*p, 30, 450), 7);   // bottom bar
  EXPECT_EQ(at(*p, 639, 200), 2);  // the ground, clipped at the right edge

  kitpc::BoardStore store(board.string());
  EXPECT_EQ(store.snapshot().model.gate_lowered, 0);
  std::filesystem::remove(board);
}

TEST(GatePanel, SwitchSw2ClosesTheGateOnTheModel) {
  const auto board = temp_file("board-sw2");
  const auto run =
      kittest::run_kit("trainpanel", "1000 sw 2 down\n2000 sw 2 up\n60s stop\n", {"--board", "sim:" + board.string()});
  EXPECT_EQ(run.exit_code, 124);
  const auto writes = motor_writes(run);
  ASSERT_EQ(writes.size(), 100u);
  EXPECT_EQ(writes.front().args, "0378 0009");
  EXPECT_EQ(writes.back().args, "0378 0003");
  kitpc::BoardStore store(board.string());
  EXPECT_EQ(kitpc::gate_offset_rows(store.snapshot().model), 90);
  std::filesystem::remove(board);
}

struct Build {
  const char* program;
  double close_step_ms, close_tone_ms, open_step_ms;
};

void PrintTo(const Build& b, std::ostream* os) { *os << b.program; }

class CloseThenEsc : public testing::TestWithParam<Build> {};

TEST_P(CloseThenEsc, ClosesWithTheKeyFlashThenOpensFullyBeforeTheEnd) {
  const Build b = GetParam();
  const double click = 2000;
  const double esc = click + 1500 + 100 * b.close_step_ms + 1000;
  const auto script = [&](const std::string& snaps) {
    return "2000 click 555 305\n" + snaps + std::to_string(static_cast<long>(esc)) + " key Esc\n";
  };

  // A first run tells when the closing starts; the run is the same with snaps in it.
  const auto first = kittest::run_kit(b.program, script(""));
  const auto first_writes = motor_writes(first);
  ASSERT_EQ(first_writes.size(), 200u);
  const double closing = first_writes[0].time_ms;
  const double mid_closing = first_writes[50].time_ms + 0.75 * b.close_step_ms;  // 51 steps written

  const auto start = temp_file(std::string(b.program) + "-start.png");
  const auto flash = temp_file(std::string(b.program) + "-flash.png");
  const auto mid = temp_file(std::string(b.program) + "-mid.png");
  const auto ms = [](double t) { return std::to_string(t) + "ms"; };
  const auto run = kittest::run_kit(b.program, "1000 snap " + start.string() + "\n" +
                                                   script(ms(closing - 500) + " snap " + flash.string() + "\n" +
                                                          ms(mid_closing) + " snap " + mid.string() + "\n"));
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  const auto writes = motor_writes(run);
  ASSERT_EQ(writes.size(), 200u);
  EXPECT_EQ(writes[0].time_ms, closing);

  // The CLOSE key flashes for 1000 ms before the first step.
  EXPECT_GE(closing - click, 1000);
  const auto pf = picture(flash);
  ASSERT_TRUE(pf);
  EXPECT_EQ(at(*pf, 510, 295), 0);  // sunken
  EXPECT_EQ(at(*pf, 600, 315), 15);
  int red_label = 0;
  for (int y = 302; y < 310; ++y)
    for (int x = 535; x < 575; ++x) red_label += at(*pf, x, y) == 12;
  EXPECT_GT(red_label, 20);

  const char* closing_order[] = {"0378 0009", "0378 000c", "0378 0006", "0378 0003"};
  const char* opening_order[] = {"0378 0003", "0378 0006", "0378 000c", "0378 0009"};
  for (int n = 0; n < 200; ++n) {
    const bool closing_step = n < 100;
    SCOPED_TRACE(n);
    EXPECT_EQ(writes[n].args, closing_step ? closing_order[n % 4] : opening_order[n % 4]);
    const double step = closing_step ? b.close_step_ms : b.open_step_ms;
    if (n % 100 != 99) {
      EXPECT_NEAR(writes[n + 1].time_ms - writes[n].time_ms, step, 0.1);
    }
    const auto* tone = next_event(run, writes[n].time_ms, "sound");
    const auto* silence = next_event(run, writes[n].time_ms, "nosound");
    ASSERT_TRUE(tone && silence);
    EXPECT_EQ(tone->args, closing_step ? "320" : "200");
    EXPECT_NEAR(tone->time_ms, writes[n].time_ms, 0.01);
    EXPECT_NEAR(silence->time_ms - tone->time_ms, closing_step ? b.close_tone_ms : b.open_step_ms, 0.01);
  }
  // The opening starts at Esc, seen within a pass of the idle animation.
  EXPECT_GE(writes[100].time_ms, esc);
  EXPECT_LE(writes[100].time_ms, esc + 500 + 1600);
  // After the last step's wait, 10000 ms, then the end.
  EXPECT_NEAR(run.events("exit").at(0).time_ms, writes[199].time_ms + b.open_step_ms + 10000, 1);

  // Mid-way the picture and the gate model agree on where the panel is.
  const auto pm = picture(mid);
  ASSERT_TRUE(pm);
  EXPECT_EQ(panel_offset(*pm), 50);
  EXPECT_EQ(kitpc::gate_offset_rows(gate_after(run, mid_closing)), 50);
  EXPECT_EQ(kitpc::gate_offset_rows(gate_after(run, writes[99].time_ms)), 90);
  EXPECT_EQ(kitpc::gate_offset_rows(gate_after(run, 1e12)), 0);

  // The gate came back: the end picture is the start picture but for the
  // stars in the sky and the panel's frame, which the opening draws black;
  // on the right post's edge that black reaches down to row 309, where the
  // saved area that repairs the track begins.
  const auto ps = picture(start), pe = picture(run.dir / "screen");
  ASSERT_TRUE(ps && pe);
  EXPECT_EQ(panel_offset(*pe), 0);
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (at(*ps, x, y) == at(*pe, x, y)) continue;
      const bool sky = x >= 50 && x <= 610 && y >= 100 && y <= 230;
      const bool frame = ((y == 290 || y == 305) && x >= 260 && x <= 430) ||
                         ((x == 260 || x == 430) && y >= 290 && y <= 305) || (x == 430 && y >= 306 && y <= 309);
      EXPECT_TRUE(sky || frame) << x << "," << y;
      differing += !sky;
    }
  EXPECT_GT(differing, 0);
  for (const auto& p : {start, flash, mid}) std::filesystem::remove(p);
}

INSTANTIATE_TEST_SUITE_P(Builds, CloseThenEsc,
                         testing::Values(Build{"trainpanel", 400, 200, 200}, Build{"project", 4000, 2000, 4000}),
                         [](const auto& build) { return std::string(build.param.program); });
