// liftctl run headless as a user runs it: the menu and the calls worked
// through the script, the trips and doors read back from the log, the
// panel from PNG snapshots, the lift model from the board file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "graphics/graphics_screen.h"
#include "graphics/png_image.h"
#include "ports/board_state.h"
#include "ports/lift_model.h"
#include "ports/board_store.h"
#include "support/graphics_picture.h"
#include "support/kit_run.h"

namespace {

namespace fs = std::filesystem;
using kittest::Frame;
using kittest::LogLine;

const std::set<std::string> car_patterns = {"0003", "0006", "000c", "0009"};
const std::set<std::string> door_patterns = {"0030", "0060", "ffc0", "ff90"};

// A folder for one test's snapshots and board file.
fs::path scratch() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() / ("liftctl-" + std::string(info->name()) + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string value_of(const LogLine& out) { return out.args.substr(out.args.find(' ') + 1); }

// The port writes of one motor, in order.
std::vector<LogLine> writes(const kittest::Run& run, const std::set<std::string>& patterns) {
  std::vector<LogLine> out;
  for (const LogLine& l : run.events("out"))
    if (patterns.count(value_of(l))) out.push_back(l);
  return out;
}

// The runs of consecutive writes of the same motor: "car 644", "door 320", ...
std::vector<std::string> movements(const kittest::Run& run) {
  std::vector<std::string> out;
  std::string motor;
  int count = 0;
  for (const LogLine& l : run.events("out")) {
    const std::string m = car_patterns.count(value_of(l)) ? "car" : "door";
    if (m != motor && count) out.push_back(motor + " " + std::to_string(count)), count = 0;
    motor = m;
    ++count;
  }
  if (count) out.push_back(motor + " " + std::to_string(count));
  return out;
}

// The value on the data port at time t.
std::string latch_at(const kittest::Run& run, double t) {
  std::string value = "none";
  for (const LogLine& l : run.events("out"))
    if (l.time_ms <= t) value = value_of(l);
  return value;
}

Frame snapshot(const fs::path& file) {
  const auto frame = kitpc::read_png(file.string());
  if (!frame) ADD_FAILURE() << "no snapshot " << file;
  return frame.value_or(Frame{});
}

using kittest::cell_text;
using kittest::pixel_at;

// The car picture at `offset` below floor 2 and nothing else in the shaft:
// its blue top edge, its fill, its black bottom edge on the black shaft.
void expect_car_at(const Frame& f, int offset) {
  SCOPED_TRACE("car at offset " + std::to_string(offset));
  for (int y = 121; y <= 378; ++y) {
    const int top = 150 + offset, bottom = 210 + offset;
    const int expected = y == top ? 9 : (y > top && y < bottom) ? 1 : 0;
    for (int x : {115, 136, 157})
      if (pixel_at(f, x, y) != expected) {
        ADD_FAILURE() << "shaft pixel (" << x << ", " << y << ") is " << pixel_at(f, x, y) << ", not " << expected;
        return;
      }
  }
}

// The car offset the trip routines had drawn after `writes` steps of a trip.
int drawn_offset(std::size_t steps) { return static_cast<int>((steps - 1) / 4); }

std::size_t steps_before(const std::vector<LogLine>& steps, double t) {
  std::size_t n = 0;
  while (n < steps.size() && steps[n].time_ms <= t) ++n;
  return n;
}

constexpr int lamp_x = 317, floor1_lamp_y = 325, floor2_lamp_y = 165;

// A short press of SW0 at floor 2 on plain status lines (0x3F, then 0x7F):
// the call is held, the car goes down 644 steps, chimes, opens, waits and
// closes; EXIT is clicked during the door's last step, so the menu poll that
// follows the trip sees it.
TEST(Liftctl, NoLimitTripDoorCycleAndExit) {
  const fs::path dir = scratch();
  const auto run = kittest::run_kit("liftctl",
                                    "50 snap " + (dir / "start.png").string() +
                                        "\n"
                                        "100 click 500 345\n"
                                        "3000 sw 0 down\n"
                                        "+200ms sw 0 up\n"
                                        "20000 snap " +
                                        (dir / "trip.png").string() +
                                        "\n"
                                        "88000 snap " +
                                        (dir / "door.png").string() +
                                        "\n"
                                        "181300 click 500 380\n",
                                    {"--module", "leds"});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back().word, "exit");
  EXPECT_EQ(run.log.back().args, "0");
  EXPECT_EQ(movements(run), (std::vector<std::string>{"car 644", "door 320"}));

  const auto car = writes(run, car_patterns);
  ASSERT_EQ(car.size(), 644u);
  const char* order[4] = {"0003", "0006", "000c", "0009"};
  for (std::size_t k = 0; k < car.size(); ++k) {
    ASSERT_EQ(value_of(car[k]), order[k % 4]) << "step " << k;
    if (k) {
      ASSERT_NEAR(car[k].time_ms - car[k - 1].time_ms, 100.0, 0.5) << "step " << k;
    }
  }

  // The chime: 19 tones rising by 100 Hz, each 500 + 50 j ms.
  std::vector<LogLine> tones;
  for (const LogLine& l : run.log)
    if ((l.word == "sound" && l.args != "3000") ||
        (l.word == "nosound" && !tones.empty() && tones.back().word == "sound"))
      tones.push_back(l);
  ASSERT_EQ(tones.size(), 38u);
  for (int j = 1; j <= 19; ++j) {
    EXPECT_EQ(tones[2 * (j - 1)].args, std::to_string(j * 100));
    EXPECT_NEAR(tones[2 * j - 1].time_ms - tones[2 * (j - 1)].time_ms, 500 + 50 * j, 0.5);
  }
  EXPECT_GT(tones.front().time_ms, car.back().time_ms);

  const auto door = writes(run, door_patterns);
  ASSERT_EQ(door.size(), 320u);
  const char* opening[4] = {"0030", "0060", "ffc0", "ff90"};
  for (std::size_t k = 0; k < 160; ++k) {
    ASSERT_EQ(value_of(door[k]), opening[k % 4]) << "opening step " << k;
    ASSERT_EQ(value_of(door[160 + k]), opening[3 - k % 4]) << "closing step " << k;
    if (k) {
      ASSERT_NEAR(door[k].time_ms - door[k - 1].time_ms, 200.0, 0.5);
    }
  }
  EXPECT_GT(door.front().time_ms, tones.back().time_ms);
  // Open for the last opening step and 30000 ms.
  EXPECT_NEAR(door[160].time_ms - door[159].time_ms, 200 + 30000, 0.5);
  EXPECT_EQ(value_of(door.back()), "0030");

  const Frame start = snapshot(dir / "start.png");
  expect_car_at(start, 0);
  EXPECT_EQ(pixel_at(start, lamp_x, floor1_lamp_y), 15);
  EXPECT_EQ(pixel_at(start, lamp_x, floor2_lamp_y), 15);
  EXPECT_EQ(cell_text(start, 57, 10, 4) + " " + cell_text(start, 64, 10, 4), "0378 0000");
  EXPECT_EQ(cell_text(start, 57, 12, 4) + " " + cell_text(start, 64, 12, 4), "0379 0000");

  // Mid-trip: the car where its step count puts it, the call held.
  const Frame trip = snapshot(dir / "trip.png");
  expect_car_at(trip, drawn_offset(steps_before(car, 20000)));
  EXPECT_EQ(cell_text(trip, 64, 10, 4), latch_at(run, 20000));
  EXPECT_EQ(cell_text(trip, 64, 12, 4), "1000");
  EXPECT_EQ(pixel_at(trip, lamp_x, floor1_lamp_y), 12);

  // While the door pattern 0xC0 is out the box shows it widened.
  ASSERT_EQ(latch_at(run, 88000), "ffc0");
  const Frame opening_door = snapshot(dir / "door.png");
  EXPECT_EQ(cell_text(opening_door, 57, 10, 4) + " " + cell_text(opening_door, 64, 10, 4), "0378 ffc0");
  expect_car_at(opening_door, 160);
}

// Calls made with the mouse during trips are served in turn: down on SW0,
// up for the floor-2 call clicked on the way down, down again for the
// floor-1 call clicked on the way up. The car moves in both directions
// without a trail, and each lamp stays lit until the chime at its floor.
TEST(Liftctl, MouseCallsDuringTripsAndThePictureOnTheWay) {
  const fs::path dir = scratch();
  const auto snap = [&](const char* time, const char* name) {
    return std::string(time) + " snap " + (dir / name).string() + "\n";
  };
  const auto run = kittest::run_kit("liftctl",
                                    "100 click 500 345\n"
                                    "3000 sw 0 down\n"
                                    "+200ms sw 0 up\n" +
                                        snap("20000", "down.png") +
                                        "30000 click 317 195\n"
                                        "200000 click 317 350\n" +
                                        snap("220000", "up.png") + snap("448000", "chime.png") +
                                        snap("449000", "opening.png") + "450000 stop\n",
                                    {"--module", "leds"});
  EXPECT_EQ(run.exit_code, 124) << run.stderr_text;
  const auto moves = movements(run);
  ASSERT_EQ(moves.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(moves.begin(), moves.begin() + 5),
            (std::vector<std::string>{"car 644", "door 320", "car 644", "door 320", "car 644"}));
  const auto car = writes(run, car_patterns);
  ASSERT_EQ(car.size(), 3 * 644u);
  EXPECT_EQ(value_of(car[644]), "0009");  // upwards the table runs backwards
  EXPECT_EQ(value_of(car[645]), "000c");

  const Frame down = snapshot(dir / "down.png");
  expect_car_at(down, drawn_offset(steps_before(car, 20000)));

  const std::vector<LogLine> up_trip(car.begin() + 644, car.begin() + 2 * 644);
  ASSERT_LT(up_trip.front().time_ms, 220000);
  ASSERT_GT(up_trip.back().time_ms, 220000);
  const Frame up = snapshot(dir / "up.png");
  expect_car_at(up, 160 - drawn_offset(steps_before(up_trip, 220000)));
  EXPECT_EQ(pixel_at(up, lamp_x, floor1_lamp_y), 12);
  EXPECT_EQ(pixel_at(up, lamp_x, floor2_lamp_y), 12);  // off only when the car has come up and chimes

  // The last tone of the chime at floor 1 ends between the two snapshots.
  std::vector<LogLine> last_tones;
  for (const LogLine& l : run.log)
    if (l.word == "sound" && l.args == "1900") last_tones.push_back(l);
  ASSERT_EQ(last_tones.size(), 3u);
  ASSERT_LT(last_tones.back().time_ms, 448000);
  ASSERT_GT(last_tones.back().time_ms + 1450, 448000);
  ASSERT_LT(last_tones.back().time_ms + 1450, 449000);
  EXPECT_EQ(pixel_at(snapshot(dir / "chime.png"), lamp_x, floor1_lamp_y), 12);
  const Frame opening = snapshot(dir / "opening.png");
  EXPECT_EQ(pixel_at(opening, lamp_x, floor1_lamp_y), 15);
  // The floor-1 door opens from its seam: the gap is black, its edges still grey.
  EXPECT_EQ(pixel_at(opening, 222, 330), 0);
  EXPECT_EQ(pixel_at(opening, 200, 330), 7);
}

// On the lift model the car stops on its limit switches: SW0 sends it down
// until the bottom switch closes, within the model's travel; SW1 brings it
// back up to the top switch. The status box shows the limit flags.
TEST(Liftctl, CheckLimitTripsEndOnTheModelsLimitSwitches) {
  const fs::path dir = scratch();
  const fs::path board = dir / "board";
  const auto run = kittest::run_kit("liftctl",
                                    "100 click 500 310\n"
                                    "3000 sw 0 down\n"
                                    "+1500ms sw 0 up\n"
                                    "150s snap " +
                                        (dir / "floor1.png").string() +
                                        "\n"
                                        "200s sw 1 down\n"
                                        "+1500ms sw 1 up\n"
                                        "390s snap " +
                                        (dir / "floor2.png").string() + "\n400s stop\n",
                                    {"--board", "sim:" + board.string()});
  EXPECT_EQ(run.exit_code, 124) << run.stderr_text;
  const auto moves = movements(run);
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[1], "door 320");
  EXPECT_EQ(moves[3], "door 320");
  EXPECT_EQ(moves[0], moves[2]);  // the same way back
  const int trip_steps = std::stoi(moves[0].substr(4));
  EXPECT_EQ(trip_steps % 4, 0);
  EXPECT_GE(trip_steps, 400);                         // never before 100 cycles
  EXPECT_LE(trip_steps, kitpc::lift_car_travel / 2);  // no further than the travel

  const Frame floor1 = snapshot(dir / "floor1.png");
  expect_car_at(floor1, 160);
  EXPECT_EQ(cell_text(floor1, 64, 12, 4), "0010");  // bottom limit
  const Frame floor2 = snapshot(dir / "floor2.png");
  expect_car_at(floor2, 0);
  EXPECT_EQ(cell_text(floor2, 64, 12, 4), "0001");  // top limit

  kitpc::BoardStore store(board.string());
  const kitpc::BoardState s = store.snapshot();
  EXPECT_EQ(s.module, kitpc::Module::lift);
  EXPECT_LE(s.model.rotor_half_steps, kitpc::lift_limit_reach);
  EXPECT_EQ(s.model.stalls, 0);  // the car never pushed against an end stop
  EXPECT_EQ(s.model.door_half_steps, 0);
  EXPECT_GT(s.model.door_stalls, 0);  // the door motor runs on past open and closed
  EXPECT_EQ(s.data, 0x30);
}

// 644 steps overrun the model's travel: the car stays at the bottom stop and
// the motor slips for the rest of the trip.
TEST(Liftctl, NoLimitTripOverrunsTheModelsTravel) {
  const fs::path dir = scratch();
  const fs::path board = dir / "board";
  const auto run = kittest::run_kit("liftctl",
                                    "100 click 500 345\n"
                                    "3000 sw 0 down\n"
                                    "+1500ms sw 0 up\n"
                                    "75s stop\n",
                                    {"--board", "sim:" + board.string()});
  EXPECT_EQ(movements(run), (std::vector<std::string>{"car 644"}));
  kitpc::BoardStore store(board.string());
  const kitpc::BoardState s = store.snapshot();
  EXPECT_EQ(s.model.rotor_half_steps, kitpc::lift_car_travel);
  EXPECT_NEAR(s.model.stalls, 644 - kitpc::lift_car_travel / 2, 1);
  EXPECT_EQ(kitpc::status_byte(s), 0x5F);
}

// A call held by 0x7F after 0x3F starts the trip; the bottom limit reads
// active (0x5F, which also clears the call) from the first cycle on, and
// the trip runs exactly 100 cycles.
TEST(Liftctl, CheckLimitTripWithTheLimitActiveFromTheFirstCycle) {
  const fs::path dir = scratch();
  const auto run = kittest::run_kit("liftctl",
                                    "100 click 500 310\n"
                                    "3000 status 0x3F\n"
                                    "3200 status 0x7F\n"
                                    "4200 status 0x5F\n"
                                    "50s snap " +
                                        (dir / "trip.png").string() + "\n60s stop\n",
                                    {"--module", "leds"});
  const auto car = writes(run, car_patterns);
  ASSERT_FALSE(car.empty());
  ASSERT_LT(car.front().time_ms, 4200);  // the trip had begun when the limit closed
  EXPECT_EQ(movements(run), (std::vector<std::string>{"car 400"}));
  EXPECT_EQ(car.size(), 400u);
  EXPECT_EQ(cell_text(snapshot(dir / "trip.png"), 64, 12, 4), "0010");
}

struct MenuClick {
  const char* name;
  const char* clicks;
  bool selects_check_limit;
};

void PrintTo(const MenuClick& c, std::ostream* os) { *os << c.name; }

class LiftctlMenu : public testing::TestWithParam<MenuClick> {};

// The menu acts on exactly one press right of x 440, inside a key's open zone.
TEST_P(LiftctlMenu, SelectsAModeOnlyOnOneAcceptedPress) {
  const fs::path dir = scratch();
  const auto run = kittest::run_kit(
      "liftctl", std::string(GetParam().clicks) + "5000 snap " + (dir / "menu.png").string() + "\n6000 stop\n");
  const bool beeped = !run.events("sound").empty();
  EXPECT_EQ(beeped, GetParam().selects_check_limit);
  const Frame menu = snapshot(dir / "menu.png");
  EXPECT_EQ(pixel_at(menu, 445, 300), GetParam().selects_check_limit ? 10 : 14);  // check-limit face
}

INSTANTIATE_TEST_SUITE_P(Clicks, LiftctlMenu,
                         testing::Values(MenuClick{"on_the_gate_x_440", "100 click 440 310\n", false},
                                         MenuClick{"on_the_key_border", "100 click 441 295\n", false},
                                         MenuClick{"just_inside_the_key", "100 click 441 296\n", true}),
                         [](const testing::TestParamInfo<MenuClick>& c) { return std::string(c.param.name); });

// Two presses between two polls of the call buttons (both during one step
// of the trip) are no call at all.
TEST(Liftctl, TwoPressesBetweenPollsAreIgnored) {
  const fs::path dir = scratch();
  const auto run = kittest::run_kit("liftctl",
                                    "100 click 500 345\n"
                                    "3000 sw 0 down\n"
                                    "+200ms sw 0 up\n"
                                    "30020 click 317 195\n"
                                    "30040 click 317 195\n"
                                    "30060 snap " +
                                        (dir / "trip.png").string() + "\n200s stop\n",
                                    {"--module", "leds"});
  EXPECT_EQ(movements(run), (std::vector<std::string>{"car 644", "door 320"}));
  EXPECT_EQ(pixel_at(snapshot(dir / "trip.png"), lamp_x, floor2_lamp_y), 15);
}

// A call at the floor where the car stands opens and closes its door there.
TEST(Liftctl, CallAtTheCarsFloorCyclesTheDoorWithoutATrip) {
  const fs::path dir = scratch();
  const auto run = kittest::run_kit("liftctl",
                                    "100 click 500 345\n"
                                    "3000 sw 1 down\n"
                                    "+200ms sw 1 up\n"
                                    "60s snap " +
                                        (dir / "open.png").string() + "\n120s stop\n",
                                    {"--module", "leds"});
  EXPECT_EQ(movements(run), (std::vector<std::string>{"door 320"}));
  const Frame open = snapshot(dir / "open.png");
  expect_car_at(open, 0);
  EXPECT_EQ(pixel_at(open, 222, 180), 0);  // floor-2 door open
  EXPECT_EQ(pixel_at(open, 200, 180), 0);
  EXPECT_EQ(pixel_at(open, 200, 340), 7);  // floor-1 door closed
}

// While the service loop is idle a click goes to whichever of its mouse polls
// comes first, and a call-button poll loses a click on the menu; clicking
// again gives the next poll its turn, so a few clicks on EXIT end the program.
TEST(Liftctl, RepeatedExitClicksWhileIdleReachTheMenu) {
  const auto run = kittest::run_kit("liftctl",
                                    "1000 click 495 345\n"
                                    "10s click 495 380\n11s click 495 380\n12s click 495 380\n"
                                    "13s click 495 380\n14s click 495 380\n15s click 495 380\n",
                                    {"--module", "leds", "--until", "60s"});
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back().word, "exit");
  EXPECT_TRUE(run.outs().empty());  // no trip, no door
}

}  // namespace
