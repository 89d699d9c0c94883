// The window as a user meets it, on an Xvfb server of the test's own: the
// chooser, a program run from it with its panel clicked, its picture, and
// the end by closing the window. Skips where Xvfb is not installed.
#ifdef KIT_HAVE_WINDOW
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "display/pixels/analyser_strip.h"
#include "display/pixels/board_panel.h"
#include "display/pixels/drives_panel.h"
#include "display/pixels/picture.h"
#include "catalogue/catalogue.h"
#include "ports/board_store.h"
#include "screen/cp437.h"
#include "support/kit_run.h"
#include "support/rgb_picture.h"
#include "support/xvfb_server.h"
#include "zq_exe.h"

// Last: Xlib's macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace fs = std::filesystem;
using kittest::read_file;

namespace {

// Polls `ready` every 50 ms for up to `seconds` of real time.
bool eventually(const std::function<bool()>& ready, double seconds = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ready();
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kittest::XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    dir_ = fs::temp_directory_path() / ("kit-window-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    xvfb_ = std::make_unique<kittest::XvfbServer>();
    const std::string name = xvfb_->display();
    ASSERT_FALSE(name.empty()) << "Xvfb did not start";
    ASSERT_TRUE(eventually([&] { return (x_ = XOpenDisplay(name.c_str())) != nullptr; })) << "no display " << name;
    // A window may go away between listing it and asking its name: Xlib's
    // default handler would end the test (and leave the kit running).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    setenv("DISPLAY", name.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL's D-Bus connection is never freed by the libraries beneath it;
    // under the sanitizers the kit and its program would report that as theirs.
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
  }
  void TearDown() override {
    if (kit_ > 0) {
      kill(kit_, SIGKILL);
      waitpid(kit_, nullptr, 0);
    }
    if (x_) XCloseDisplay(x_);
    xvfb_.reset();
    fs::remove_all(dir_);
  }

  // kit in the window; its standard error to `err` when one is given.
  void start_kit(const std::vector<std::string>& args, const fs::path& err = {}) {
    kit_ = fork();
    if (kit_ == 0) {
      if (!err.empty()) std::freopen(err.c_str(), "w", stderr);
      std::vector<std::string> all = {"kit", "--display", "window", "--board", "sim:" + (dir_ / "board").string()};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv((kittest::bin_dir() / "kit").c_str(), argv.data());
      _exit(127);
    }
  }
  // The exit code of kit, once it has ended.
  int wait_kit() {
    int status = 0;
    const bool ended = eventually([&] { return waitpid(kit_, &status, WNOHANG) == kit_; });
    if (ended) kit_ = -1;  // else TearDown kills it
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  Window find_window(const std::string& title) {
    Window root_back, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    XQueryTree(x_, DefaultRootWindow(x_), &root_back, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes a;
      if (XFetchName(x_, children[i], &name) && name) {
        if (title == name && XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable)
          found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }
  Window wait_window(const std::string& title) {
    Window w = 0;
    eventually([&] { return (w = find_window(title)) != 0; });
    return w;
  }

  void send_button(Window w, int x, int y, bool down) {
    XEvent e{};
    e.xbutton.type = down ? ButtonPress : ButtonRelease;
    e.xbutton.display = x_;
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(x_);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.display = x_;
    motion.xmotion.window = w;
    motion.xmotion.x = x;
    motion.xmotion.y = y;
    motion.xmotion.same_screen = True;
    XSendEvent(x_, w, True, PointerMotionMask, &motion);
    XSendEvent(x_, w, True, down ? ButtonPressMask : ButtonReleaseMask, &e);
    XFlush(x_);
  }
  // A key pressed and let go in window `w`, with Control held when `ctrl`:
  // the modifier's own key goes first, as a keyboard sends it.
  void send_key(Window w, KeySym key, bool ctrl = false) {
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    const auto send = [&](KeySym sym, bool down, unsigned state) {
      XEvent e{};
      e.xkey.type = down ? KeyPress : KeyRelease;
      e.xkey.display = x_;
      e.xkey.window = w;
      e.xkey.root = DefaultRootWindow(x_);
      e.xkey.keycode = XKeysymToKeycode(x_, sym);
      e.xkey.state = state;
      e.xkey.same_screen = True;
      XSendEvent(x_, w, True, down ? KeyPressMask : KeyReleaseMask, &e);
    };
    if (ctrl) send(XK_Control_L, true, 0);
    send(key, true, ctrl ? ControlMask : 0);
    send(key, false, ctrl ? ControlMask : 0);
    if (ctrl) send(XK_Control_L, false, ControlMask);
    XFlush(x_);
  }
  std::string window_title(Window w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(x_, w, &name) && name) {
      title = name;
      XFree(name);
    }
    return title;
  }
  unsigned long pixel(Window w, int x, int y) {
    XImage* shot = XGetImage(x_, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!shot) return ~0ul;
    const unsigned long p = XGetPixel(shot, 0, 0) & 0xFFFFFF;
    XDestroyImage(shot);
    return p;
  }

  void close_window(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &e);
    XFlush(x_);
  }

  fs::path dir_;
  std::unique_ptr<kittest::XvfbServer> xvfb_;
  pid_t kit_ = -1;
  Display* x_ = nullptr;
};

// The row of a program in the chooser's list.
int chooser_row(const std::string& program) {
  const auto lines = kitpc::built_programs(kittest::programs_dir());
  for (std::size_t row = 0; row < lines.size(); ++row)
    if (lines[row].program && lines[row].program->name == program) return static_cast<int>(row);
  return -1;
}

// The window's text screen, cell by cell, against a headless run's screen and
// attributes drawn in the same font: in each cell the same two colours, and
// about as many pixels lit.
// Returns the cells that differ, describing the first few in `report`.
int text_screen_mismatches(XImage* shot, const kittest::Run& headless, std::string& report) {
  kitpc::TextScreen screen;
  for (int y = 0; y < 25; ++y) {
    const std::string& line = headless.screen[y];
    std::size_t at = 0;
    for (int x = 0; x < 80 && at < line.size(); ++x) {
      // One UTF-8 character.
      const unsigned char b = line[at];
      const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t u = n == 1 ? b : b & (0x3F >> (n - 1));
      for (int k = 1; k < n; ++k) u = u << 6 | (line[at + k] & 0x3F);
      at += n;
      const int attr = std::stoi(headless.attrs[y].substr(x * 2, 2), nullptr, 16);
      screen.put(x, y, kitpc::unicode_to_cp437(u).value_or(' '), static_cast<std::uint8_t>(attr));
    }
  }
  const kitpc::Canvas expected = kitpc::draw_text_screen(screen, true, false);
  int mismatches = 0;
  for (int cy = 0; cy < 25; ++cy)
    for (int cx = 0; cx < 80; ++cx) {
      const std::uint8_t attr = screen.attribute(cx, cy);
      const std::uint32_t fg = kitpc::pc_colour(attr & 0x0F) & 0xFFFFFF,
                          bg = kitpc::pc_colour(attr >> 4 & 7) & 0xFFFFFF;
      int lit_expected = 0, lit_shown = 0, foreign = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) lit_expected += (expected.at(cx * 8 + x, cy * 16 + y) & 0xFFFFFF) == fg && fg != bg;
      // The 400 lines of text are shown on 480.
      for (int y = cy * 16 * 6 / 5; y < (cy + 1) * 16 * 6 / 5; ++y)
        for (int x = cx * 8; x < cx * 8 + 8; ++x) {
          const std::uint32_t p = XGetPixel(shot, x, y) & 0xFFFFFF;
          if (p == fg && fg != bg) ++lit_shown;
          else if (p != bg) ++foreign;
        }
      if ((foreign > 8 || std::abs(lit_shown - lit_expected * 6 / 5) > 4 + lit_expected / 5)) {
        if (++mismatches <= 5)
          report += "cell " + std::to_string(cx + 1) + "," + std::to_string(cy + 1) + ": " + std::to_string(lit_shown) +
                    " lit shown, " + std::to_string(lit_expected) + " expected, " + std::to_string(foreign) +
                    " of other colours\n";
      }
    }
  return mismatches;
}

TEST_F(WindowTest, ChooserRunsLedswitchWhosePanelSwitchRunsTheLightWithTheTone) {
  const int row = chooser_row("ledswitch");
  ASSERT_GE(row, 0) << "ledswitch is not built";
  const fs::path log = dir_ / "log";
  start_kit({"--log", log.string()});
  const Window chooser = wait_window("kit");
  ASSERT_NE(chooser, 0u) << "the chooser window did not open";
  // A click that comes before the chooser has drawn its list may find no
  // row under it: click again until the program's window opens.
  Window program = 0;
  for (int attempt = 0; attempt < 5 && !program; ++attempt) {
    send_button(chooser, 100, 2 * 16 + row * 16 + 8, true);
    send_button(chooser, 100, 2 * 16 + row * 16 + 8, false);
    eventually([&] { return (program = find_window("kit ledswitch")) != 0; }, 3);
  }
  ASSERT_NE(program, 0u) << "choosing ledswitch did not open its window";

  // The picture of the start screen, before any switch, against a headless run.
  const kittest::Run headless = kittest::run_kit("ledswitch", "500 stop\n");
  ASSERT_EQ(headless.screen.size(), 25u);
  std::string report;
  const bool same = eventually([&] {
    XImage* shot = XGetImage(x_, program, 0, 0, 640, 480, AllPlanes, ZPixmap);
    if (!shot) return false;
    report.clear();
    const int mismatches = text_screen_mismatches(shot, headless, report);
    XDestroyImage(shot);
    return mismatches <= 1;  // one may be the cursor's
  });
  EXPECT_TRUE(same) << report;

  // SW0 on the panel, held until the program has seen it: the light runs
  // left with its tone.
  kitpc::BoardStore board((dir_ / "board").string());
  auto data_writes = [&] { return board.snapshot().data_writes; };
  const int sw0_x = 640 + kitpc::BoardPanel::switch_x(0), sw0_y = kitpc::BoardPanel::switch_y();
  send_button(program, sw0_x, sw0_y, true);
  EXPECT_TRUE(eventually([&] { return data_writes() >= 1; })) << "SW0 did not start the light";
  send_button(program, sw0_x, sw0_y, false);
  // The log is written out when the program ends: let the light take its
  // second step (after the first step's tone), then close the window,
  // which ends the program in order.
  EXPECT_TRUE(eventually([&] { return data_writes() >= 2; }, 20)) << "the light did not step on";
  close_window(program);
  ASSERT_TRUE(eventually([&] { return read_file(log).find(" stop") != std::string::npos; })) << read_file(log);
  const std::string text = read_file(log);
  EXPECT_NE(text.find(" out 0378 0001"), std::string::npos) << text;
  EXPECT_NE(text.find(" sound "), std::string::npos) << text;
  EXPECT_EQ(text.find(" exit "), std::string::npos) << text;
  Window back = wait_window("kit");
  ASSERT_NE(back, 0u) << "the chooser did not come back";

  // The click that comes with the pointer into the chooser, right after the
  // program's window closed, runs the program clicked: the first time, in
  // each of three rounds.
  const int y = 2 * 16 + row * 16 + 8;
  for (int round = 0; round < 3; ++round) {
    XWarpPointer(x_, None, back, 0, 0, 0, 0, 100, y);
    send_button(back, 100, y, true);
    send_button(back, 100, y, false);
    ASSERT_TRUE(eventually([&] { return (program = find_window("kit ledswitch")) != 0; }, 5))
        << "the first click was lost in round " << round + 1;
    XWarpPointer(x_, None, program, 0, 0, 0, 0, 10, 10);
    close_window(program);
    ASSERT_TRUE(eventually([&] { return !find_window("kit ledswitch") && (back = find_window("kit")) != 0; }))
        << "the chooser did not come back";
  }
  close_window(back);
  EXPECT_EQ(wait_kit(), 0);
}

// The panel's drives: a click on A:'s swap button inserts the set's next
// disk, as the log says, and the panel shows its number.
TEST_F(WindowTest, PanelShowsTheFloppyDrivesAndSwapsADiskByAClick) {
  fs::create_directories(dir_ / "one");
  fs::create_directories(dir_ / "two");
  const fs::path log = dir_ / "log";
  start_kit({"--drive", "A=" + (dir_ / "one").string() + "," + (dir_ / "two").string(), "--readonly", "A", "--log",
             log.string(), "ledswitch"});
  const Window program = wait_window("kit ledswitch");
  ASSERT_NE(program, 0u) << "ledswitch's window did not open";
  // The strip's lettering: pixels in white where A:'s disk, "1/2", is written.
  const auto lit_in = [&](int x, int width) {
    XImage* shot = XGetImage(x_, program, 640 + x, kitpc::DrivesPanel::row_y(0), width, 12, AllPlanes, ZPixmap);
    if (!shot) return -1;
    int lit = 0;
    for (int y = 0; y < 12; ++y)
      for (int i = 0; i < width; ++i) lit += (XGetPixel(shot, i, y) & 0xFFFFFF) == 0xFFFFFF;
    XDestroyImage(shot);
    return lit;
  };
  ASSERT_TRUE(eventually([&] { return lit_in(42, 24) > 10; })) << "no drive shown";
  const int first = lit_in(42, 8);
  // The window is drawn before it has the focus: a click that comes with
  // the focus is the desktop's, not the panel's. Clicked again until one counts.
  bool changed = false;
  for (int attempt = 0; attempt < 5 && !changed; ++attempt) {
    send_button(program, 640 + kitpc::DrivesPanel::swap_x(), kitpc::DrivesPanel::row_y(0) + 6, true);
    send_button(program, 640 + kitpc::DrivesPanel::swap_x(), kitpc::DrivesPanel::row_y(0) + 6, false);
    changed = eventually([&] { return lit_in(42, 8) != first; }, 2);
  }
  EXPECT_TRUE(changed) << "the disk's number did not change";
  close_window(program);
  ASSERT_TRUE(eventually([&] { return read_file(log).find(" stop") != std::string::npos; })) << read_file(log);
  const std::string text = read_file(log);
  EXPECT_NE(text.find(" disk A 2\n"), std::string::npos) << text;
  EXPECT_EQ(wait_kit(), 124);
}

// A program that uses no board has the panel for its drives: a button for
// each disk of the set, the inserted one marked; a click inserts that disk.
TEST_F(WindowTest, WithoutABoardThePanelShowsTheDrivesLargeAndInsertsADiskByItsButton) {
  for (const char* disk : {"one", "two", "three"}) fs::create_directories(dir_ / disk);
  const fs::path log = dir_ / "log";
  start_kit({"--drive",
             "A=" + (dir_ / "one").string() + "," + (dir_ / "two").string() + "," + (dir_ / "three").string(), "--log",
             log.string(), "mousepos"});
  const Window program = wait_window("kit mousepos");
  ASSERT_NE(program, 0u) << "mousepos's window did not open";
  const auto button_colour = [&](int disk) {
    XImage* shot = XGetImage(x_, program, 640 + kitpc::DrivesPanel::disk_button_x + 2,
                             kitpc::DrivesPanel::disk_button_y(0, disk) + 2, 1, 1, AllPlanes, ZPixmap);
    if (!shot) return 0ul;
    const unsigned long pixel = XGetPixel(shot, 0, 0) & 0xFFFFFF;
    XDestroyImage(shot);
    return pixel;
  };
  constexpr unsigned long inserted = 0x2A5A2A;
  ASSERT_TRUE(eventually([&] { return button_colour(0) == inserted; })) << "disk 1 is not shown inserted";
  EXPECT_NE(button_colour(2), inserted);
  // mousepos's window takes its graphics size first: a click sent while it
  // resizes can be placed by the old size.
  ASSERT_TRUE(eventually([&] { return read_file(log).find(" graph ") != std::string::npos; })) << read_file(log);
  const int x = 640 + kitpc::DrivesPanel::disk_button_x + 40, y = kitpc::DrivesPanel::disk_button_y(0, 2) + 6;
  // A click that comes with the focus is the desktop's: clicked again until one counts.
  bool inserted_third = false;
  for (int attempt = 0; attempt < 5 && !inserted_third; ++attempt) {
    send_button(program, x, y, true);
    send_button(program, x, y, false);
    inserted_third = eventually([&] { return button_colour(2) == inserted && button_colour(0) != inserted; }, 2);
  }
  EXPECT_TRUE(inserted_third);
  close_window(program);
  ASSERT_TRUE(eventually([&] { return read_file(log).find(" stop") != std::string::npos; })) << read_file(log);
  EXPECT_NE(read_file(log).find(" disk A 3\n"), std::string::npos) << read_file(log);
  wait_kit();
}

// `kit board` shows what another process does to the board, though it
// never looks for it: the data latch written elsewhere lights its LEDs.
// In a window of another size the picture is scaled, and a click lands on
// the switch drawn under it.
TEST_F(WindowTest, KitBoardFollowsAnotherProcessAndTakesClicksScaled) {
  start_kit({"board"});
  const Window w = wait_window("kit board");
  ASSERT_NE(w, 0u) << "the window did not open";
  const auto shot = [&](int width, int height) {
    std::vector<unsigned long> pixels;
    if (XImage* image = XGetImage(x_, w, 0, 0, width, height, AllPlanes, ZPixmap)) {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
      XDestroyImage(image);
    }
    return pixels;
  };
  kitpc::BoardStore board((dir_ / "board").string());
  const int width = kitpc::BoardPanel::width, height = kitpc::BoardPanel::height;
  std::vector<unsigned long> dark;
  ASSERT_TRUE(eventually([&] {
    dark = shot(width, height);
    return !dark.empty() && std::count(dark.begin(), dark.end(), 0ul) < long(dark.size());
  })) << "nothing drawn";
  board.update([](kitpc::BoardState& s) { kitpc::latch_data(s, 0xFF); });
  EXPECT_TRUE(eventually([&] { return shot(width, height) != dark; })) << "the latch written elsewhere did not show";

  // Half the size: SW0 is where the picture, halved, has it.
  XResizeWindow(x_, w, width / 2, height / 2);
  XSync(x_, False);
  const int x = kitpc::BoardPanel::switch_x(0) / 2, y = kitpc::BoardPanel::switch_y() / 2;
  EXPECT_TRUE(eventually([&] {
    send_button(w, x, y, true);
    XSync(x_, False);
    return eventually([&] { return board.snapshot().held == 0x01; }, 0.5);
  })) << "the click did not press SW0";
  send_button(w, x, y, false);
  EXPECT_TRUE(eventually([&] { return board.snapshot().held == 0; }));
  close_window(w);
  EXPECT_EQ(wait_kit(), 0);
}

// Ctrl-F5 writes a PNG of the screen and the panel as the window shows them
// (here with the analyser that F11 brought up) into the pictures folder,
// and the title says where it went.
TEST_F(WindowTest, CtrlF5PutsAPictureOfTheWindowInThePicturesFolder) {
  const fs::path pictures = dir_ / "pictures";
  fs::create_directories(pictures);
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);  // for kit, started next
  start_kit({"ledswitch"});
  unsetenv("XDG_PICTURES_DIR");
  const Window program = wait_window("kit ledswitch");
  ASSERT_NE(program, 0u) << "ledswitch's window did not open";
  // The strip's background, where nothing is drawn over it.
  constexpr unsigned long strip = 0x0E2416;
  const int strip_x = 640 + kitpc::AnalyserStrip::left + 1,
            strip_y = kitpc::AnalyserStrip::top + kitpc::AnalyserStrip::height - 1;
  ASSERT_TRUE(eventually([&] { return pixel(program, 0, 0) != ~0ul; })) << "no picture in the window";
  EXPECT_NE(pixel(program, strip_x, strip_y), strip) << "the analyser is hidden at first";
  send_key(program, XK_F11);
  ASSERT_TRUE(eventually([&] { return pixel(program, strip_x, strip_y) == strip; })) << "F11 did not show the analyser";

  send_key(program, XK_F5, true);
  std::optional<kittest::Picture> picture;
  fs::path taken;
  ASSERT_TRUE(eventually([&] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(pictures / "kit", error)) taken = entry.path();
    return !taken.empty() && (picture = kittest::read_rgb_png(taken));
  })) << "no picture in "
      << (pictures / "kit");
  EXPECT_EQ(taken.filename().string().rfind("ledswitch-", 0), 0u) << taken;
  EXPECT_EQ(taken.extension(), ".png");
  ASSERT_EQ(picture->width, 960);
  ASSERT_EQ(picture->height, 480);
  EXPECT_EQ(picture->at(strip_x, strip_y), strip) << "the panel as the window shows it";
  EXPECT_TRUE(eventually([&] {
    return window_title(program).find("picture saved as " + taken.string()) != std::string::npos;
  })) << window_title(program);
  close_window(program);
  EXPECT_EQ(wait_kit(), 124);
}

// Blinking text goes on blinking while the window redraws only what
// changed: zqinst's snow test asks its question on row 25 with a blinking
// tail ("Press any key to answer..."), and the tail's cells show, hide and
// show again.
TEST_F(WindowTest, BlinkingTextShowsAndHidesAgainAndAgain) {
  zqexe::write_executable(dir_ / "ZQ.EXE");
  start_kit({"--drive", "C=" + dir_.string(), "zqinst"});
  const Window program = wait_window("kit zqinst");
  ASSERT_NE(program, 0u) << "zqinst's window did not open";
  ASSERT_TRUE(eventually([&] { return pixel(program, 0, 0) != ~0ul; })) << "no picture in the window";
  send_key(program, XK_m);  // Mode for display
  send_key(program, XK_c);  // Color: the snow test
  // The word "Press" of the tail, in cells 8 pixels wide and 480 / 25 high.
  const int press_column = 52, status_row = 24;
  const auto tail = [&] {
    XImage* shot = XGetImage(x_, program, press_column * 8, status_row * 480 / 25 + 1, 5 * 8, 16, AllPlanes, ZPixmap);
    if (!shot) return std::string();
    std::string pixels;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 5 * 8; ++x) pixels += std::to_string(XGetPixel(shot, x, y) & 0xFFFFFF) + ",";
    XDestroyImage(shot);
    return pixels;
  };
  // A look that comes back after another: the question shown, hidden, shown.
  std::vector<std::string> looks;
  EXPECT_TRUE(eventually([&] {
    const std::string now = tail();
    if (looks.empty() || looks.back() != now) looks.push_back(now);
    return looks.size() >= 3 && std::find(looks.begin(), looks.end() - 2, now) != looks.end() - 2;
  })) << looks.size()
      << " looks of the tail, none of them again";
  close_window(program);
  wait_kit();
}

// Where no sound card answers, the audio back end's own complaints stay off
// the terminal, and the log says once that there is no audio.
TEST_F(WindowTest, WithoutSoundTheTerminalStaysQuietAndTheLogSaysSo) {
  unsetenv("SDL_AUDIODRIVER");
  const fs::path err = dir_ / "stderr", log = dir_ / "log";
  start_kit({"--until", "300ms", "--log", log.string(), "ledswitch"}, err);
  EXPECT_EQ(wait_kit(), 124);
  EXPECT_EQ(read_file(err), "");
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  if (!std::getline(cards, first) || first.find("no soundcards") != std::string::npos) {
    const std::string text = read_file(log);
    EXPECT_EQ(text.find(" audio none"), text.rfind(" audio none")) << text;
    EXPECT_NE(text.find(" audio none"), std::string::npos) << text;
  }
}

// A student's own exercise, built into the user's cache far from the kit's
// programs, still finds the window module and opens its window.
TEST_F(WindowTest, AnExerciseOfOnesOwnRunsInTheWindow) {
  setenv("HOME", dir_.c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
  ASSERT_EQ(kittest::kit_command({"new", "myled", "--from", "ledswitch"}).exit_code, 0);
  const fs::path err = dir_ / "stderr";
  start_kit({"--until", "2s", "myled"}, err);
  EXPECT_NE(wait_window("kit myled"), 0u) << read_file(err);
  EXPECT_EQ(wait_kit(), 124) << read_file(err);
  EXPECT_EQ(read_file(err), "");
  EXPECT_TRUE(fs::exists(dir_ / "cache" / "kit" / "exercises" / "myled"));
}

// Random mouse events in a window shrunk to a few pixels, where each one
// lands far outside the picture once scaled to it: the program's window and
// `kit board` take them all (the sanitizer build ends at any overflow) and
// still close in order.
TEST_F(WindowTest, RandomPressesInATinyWindowAreTakenSafely) {
  const struct {
    std::vector<std::string> args;
    const char* title;
    int exit_code;
  } cases[] = {{{"ledswitch"}, "kit ledswitch", 124}, {{"board"}, "kit board", 0}};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-32768, 32767);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    start_kit(c.args);
    const Window w = wait_window(c.title);
    ASSERT_NE(w, 0u) << "the window did not open";
    XResizeWindow(x_, w, 3, 2);
    XSync(x_, False);
    for (int i = 0; i < 2000; ++i) send_button(w, coordinate(random), coordinate(random), i % 2 == 0);
    XSync(x_, False);
    close_window(w);
    EXPECT_EQ(wait_kit(), c.exit_code);
  }
}

}  // namespace
#endif
