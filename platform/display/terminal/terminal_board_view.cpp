// `kit board` in a terminal: the simulated board's latch, status and module
// drawn live, and its five switches worked from the keyboard.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "display/terminal/terminal_board_view.h"

#include "display/terminal/terminal_session.h"
#include "ports/lift_model.h"
#include "screen/text_screen.h"

namespace kitpc {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t microseconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

constexpr auto poll_interval = std::chrono::milliseconds(33);
// A key held down sends itself again after the terminal's repeat delay
// (up to about 660 ms), then every few tens of milliseconds: a momentary
// switch stays down over the delay, and is let go soon after the repeats stop.
constexpr auto first_hold = std::chrono::milliseconds(750);
constexpr auto repeat_hold = std::chrono::milliseconds(150);

// Half steps the models travel (two per full step of their tables).
constexpr int car_travel = lift_car_travel;  // floor 2 (0) down to floor 1
constexpr int door_travel = lift_door_travel;  // closed (0) to open

constexpr std::uint8_t background = 0x07, title = 0x1F, label = 0x0E, dim = 0x08, lit = 0x0C, help = 0x70;

class Painter {
 public:
  explicit Painter(TextScreen& screen) : screen_(screen) {}
  void text(int x, int y, std::uint8_t attribute, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
      screen_.put(x + static_cast<int>(i), y, static_cast<std::uint8_t>(s[i]), attribute);
  }
  void fill(int y, std::uint8_t attribute) { text(0, y, attribute, std::string(static_cast<std::size_t>(screen_.columns()), ' ')); }

 private:
  TextScreen& screen_;
};

std::string format(const char* f, auto... args) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, f, args...);
  return buffer;
}

std::string bits(std::uint8_t value) {
  std::string out;
  for (int b = 7; b >= 0; --b) {
    out += (value >> b) & 1 ? '1' : '0';
    if (b) out += ' ';
  }
  return out;
}

double fraction(int position, int travel) {
  const double f = static_cast<double>(position) / travel;
  return f < 0 ? 0 : f > 1 ? 1 : f;
}

// A bar of `width` cells, `f` of it filled.
std::string bar(double f, int width) {
  const int filled = static_cast<int>(f * width + 0.5);
  return std::string(static_cast<std::size_t>(filled), '\xDB') + std::string(static_cast<std::size_t>(width - filled), '\xB0');
}

void draw_leds(Painter& p, const BoardState& s) {
  for (int b = 7; b >= 0; --b) {
    const int x = 4 + (7 - b) * 6;
    const bool on = (s.data >> b) & 1;
    p.text(x, 7, on ? lit : dim, "\xDB\xDB\xDB");
    p.text(x, 8, on ? lit : dim, "\xDB\xDB\xDB");
    p.text(x, 9, background, format("D%d", b));
  }
}

void draw_motor(Painter& p, const ModelState& m, int y) {
  // The rotor as a pointer going round eight positions, one per half step.
  static constexpr std::array<std::array<int, 2>, 8> spot = {
      {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}};
  for (int dy = 0; dy < 3; ++dy) p.text(4, y + dy, dim, "\xFA\xFA\xFA");
  p.text(5, y + 1, background, "\xFE");
  const auto& at = spot[static_cast<std::size_t>(((m.rotor_half_steps % 8) + 8) % 8)];
  p.text(4 + at[0], y + at[1], lit, "\x04");
  const char* direction = m.direction > 0 ? "forward (table order)" : m.direction < 0 ? "backward (reversed)" : "not turned yet";
  p.text(10, y, background, format("rotor      %+d half steps", m.rotor_half_steps));
  p.text(10, y + 1, background, format("direction  %s", direction));
  p.text(10, y + 2, background, format("steps      %d", m.steps));
  // The second column starts clear of the longest direction text.
  constexpr int second_column = 46;
  p.text(second_column, y + 1, background, m.last_phase < 0 ? "coils   off" : format("phase   %d of 8", m.last_phase + 1));
  p.text(second_column, y + 2, m.stalls ? lit : background, format("stalls  %d", m.stalls));
}

void draw_dc(Painter& p, const BoardState& s) {
  const bool right = s.data & 0x01, left = s.data & 0x02;
  static constexpr char spinner[] = "|/-\\";
  const auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count() / 125;
  std::string state = "stopped";
  char wheel = '\xFE';
  if (right && left) {
    state = "stopped: D0 and D1 both on";
  } else if (right) {
    state = "turning right (D0)";
    wheel = spinner[tick % 4];
  } else if (left) {
    state = "turning left (D1)";
    wheel = spinner[3 - tick % 4];
  }
  p.text(4, 7, lit, std::string(1, wheel));
  p.text(8, 7, background, state);
}

void draw_clock(Painter& p, const BoardState& s) {
  // Segments a..g of the digits 0..F, bit 0 = a.
  static constexpr std::array<std::uint8_t, 16> segments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                                            0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};
  // Which segments each cell of a 4x5 digit belongs to.
  static constexpr std::array<std::array<std::uint8_t, 4>, 5> cell = {{
      {0x21, 0x01, 0x01, 0x03},  // f+a, a, a, a+b
      {0x20, 0x00, 0x00, 0x02},  // f, b
      {0x70, 0x40, 0x40, 0x46},  // e+f+g, g, g, b+c+g
      {0x10, 0x00, 0x00, 0x04},  // e, c
      {0x18, 0x08, 0x08, 0x0C},  // e+d, d, d, c+d
  }};
  const std::array<int, 2> digits = {s.data >> 4, s.data & 0x0F};
  for (int d = 0; d < 2; ++d) {
    const std::uint8_t on = segments[static_cast<std::size_t>(digits[static_cast<std::size_t>(d)])];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 4; ++col) {
        const std::uint8_t mask = cell[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        if (!mask) continue;
        p.text(4 + d * 7 + col, 6 + row, on & mask ? lit : dim, "\xDB");
      }
  }
  p.text(22, 8, background, format("packed BCD %02X: tens D7-D4, units D3-D0", s.data));
}

void draw_gate(Painter& p, const BoardState& s) {
  draw_motor(p, s.model, 6);
  const double closed = fraction(s.model.gate_lowered, gate_travel);
  const char* state = closed <= 0 ? "open" : closed >= 1 ? "closed" : "between";
  p.text(4, 11, background, "gate  open ");
  p.text(15, 11, label, bar(closed, 20));
  p.text(35, 11, background, format(" closed   (%s)", state));
}

void draw_lift(Painter& p, const BoardState& s) {
  const ModelState& m = s.model;
  const double down = fraction(m.rotor_half_steps, car_travel);
  const int car_row = 7 + static_cast<int>(down * 5 + 0.5);
  p.text(4, 7, background, "floor 2");
  p.text(4, 12, background, "floor 1");
  for (int row = 7; row <= 12; ++row) p.text(13, row, dim, row == car_row ? "" : "\xB3  \xB3");
  const double open = fraction(m.door_half_steps, door_travel);
  p.text(13, car_row, label, open > 0 ? "[  ]" : "[\xDB\xDB]");
  p.text(20, 7, background, format("car   %+d half steps from floor 2%s", m.rotor_half_steps,
                                    down <= 0 ? ", at the top" : down >= 1 ? ", at the bottom" : ""));
  p.text(20, 8, background, format("steps %d   stalls %d", m.steps, m.stalls));
  p.text(20, 10, background, "door  closed ");
  p.text(33, 10, label, bar(open, 16));
  p.text(49, 10, background, format(" open   (%+d, stalls %d)", m.door_half_steps, m.door_stalls));
}

struct SwitchHold {
  bool held = false;       // by this view, until `release`
  Clock::time_point release;
  bool latched = false;    // by this view
};

class BoardView {
 public:
  explicit BoardView(BoardStore& store) : store_(store), session_(TerminalSession::Screen::alternate) {}

  int run() {
    leave_on_signals();
    draw(store_.snapshot());
    while (!leave_requested() && !leaving_) {
      const auto now = Clock::now();
      auto wake = now + poll_interval;
      for (const SwitchHold& h : holds_)
        if (h.held && h.release < wake) wake = h.release;
      if (const std::int64_t esc = session_.key_deadline_us(); esc != TerminalSession::never)
        wake = std::min(wake, Clock::time_point(std::chrono::microseconds(esc)));
      session_.wait_for_input(std::chrono::duration_cast<std::chrono::microseconds>(wake - now).count());
      for (const Key& key : session_.read_keys(microseconds(Clock::now()))) handle(key);
      release_due();
      draw(store_.snapshot());
    }
    let_go();
    session_.restore();
    return 0;
  }

 private:
  void handle(Key key) {
    static constexpr std::string_view latch_keys = ")!@#$";  // Shift with 0..4 on a US keyboard
    if (key.ch >= '0' && key.ch <= '4') return hold(key.ch - '0');
    if (auto at = latch_keys.find(static_cast<char>(key.ch)); key.ch && at != std::string_view::npos)
      return toggle(static_cast<int>(at));
    if (key.ch == 0 && key.scan >= scan::f1 && key.scan < scan::f1 + switch_count) return toggle(key.scan - scan::f1);
    switch (key.ch) {
      case 'q':
      case 'Q':
      case 0x1B: leaving_ = true; break;
      case 'm':
      case 'M':
        store_.update([&](BoardState& s) {
          const int next = (static_cast<int>(s.module) + (key.ch == 'm' ? 1 : module_count - 1)) % module_count;
          select_module(s, static_cast<Module>(next));
        });
        break;
      case 'i':
      case 'I': store_.update([](BoardState& s) { s.idle_low = s.idle_low == 0x07 ? 0x06 : 0x07; }); break;
      case 'r':
      case 'R':
        holds_ = {};
        store_.update([](BoardState& s) {
          s.held = 0;
          s.toggled = 0;
        });
        break;
      default: break;
    }
  }

  void hold(int n) {
    SwitchHold& h = holds_[static_cast<std::size_t>(n)];
    h.release = Clock::now() + (h.held ? repeat_hold : first_hold);
    if (h.held) return;
    h.held = true;
    store_.update([&](BoardState& s) { s.held |= static_cast<std::uint8_t>(1u << n); });
  }

  void toggle(int n) {
    SwitchHold& h = holds_[static_cast<std::size_t>(n)];
    h.latched = !h.latched;
    const auto bit = static_cast<std::uint8_t>(1u << n);
    store_.update([&](BoardState& s) { s.toggled = h.latched ? (s.toggled | bit) : (s.toggled & ~bit); });
  }

  void release_due() {
    const auto now = Clock::now();
    std::uint8_t released = 0;
    for (int n = 0; n < switch_count; ++n) {
      SwitchHold& h = holds_[static_cast<std::size_t>(n)];
      if (h.held && now >= h.release) {
        h.held = false;
        released |= static_cast<std::uint8_t>(1u << n);
      }
    }
    if (released) store_.update([&](BoardState& s) { s.held &= ~released; });
  }

  // Leaves nothing pressed that this view pressed.
  void let_go() {
    std::uint8_t held = 0, latched = 0;
    for (int n = 0; n < switch_count; ++n) {
      if (holds_[static_cast<std::size_t>(n)].held) held |= static_cast<std::uint8_t>(1u << n);
      if (holds_[static_cast<std::size_t>(n)].latched) latched |= static_cast<std::uint8_t>(1u << n);
    }
    if (held || latched)
      store_.update([&](BoardState& s) {
        s.held &= ~held;
        s.toggled &= ~latched;
      });
  }

  void draw(const BoardState& s) {
    screen_.text_attribute = background;
    screen_.clear();
    screen_.set_cursor_shape(0x20, screen_.cursor_end());  // no cursor
    Painter p(screen_);
    p.fill(0, title);
    p.text(1, 0, title, "kit board  " + store_.path());
    const std::uint8_t status = status_byte(s);
    p.text(2, 2, label, "data latch");
    p.text(14, 2, background, format("D7..D0  %s   %02X   (%llu writes)", bits(s.data).c_str(), s.data,
                                     static_cast<unsigned long long>(s.data_writes)));
    p.text(2, 3, label, "status");
    p.text(14, 3, background, format("b7..b0  %s   %02X   idle %s", bits(status).c_str(), status,
                                     s.idle_low == 0x06 ? "7E" : "7F"));
    if (s.status_override >= 0) p.text(64, 3, lit, "set by a script");
    p.text(2, 5, label, "module");
    p.text(10, 5, background, std::string(module_name(s.module)));
    switch (s.module) {
      case Module::leds: draw_leds(p, s); break;
      case Module::stepper: draw_motor(p, s.model, 7); break;
      case Module::dc: draw_dc(p, s); break;
      case Module::clock: draw_clock(p, s); break;
      case Module::gate: draw_gate(p, s); break;
      case Module::lift: draw_lift(p, s); break;
    }
    p.text(2, 16, label, "switches");
    const std::uint8_t pressed = pressed_switches(s);
    for (int n = 0; n < switch_count; ++n) {
      const auto bit = static_cast<std::uint8_t>(1u << n);
      const int x = 2 + n * 15;
      const bool latched = s.toggled & bit, down = pressed & bit;
      p.text(x, 17, down ? (latched ? 0x4F : 0x6F) : 0x70, format(" SW%d ", n));
      p.text(x, 18, down ? (latched ? 0x0C : 0x0E) : dim, latched ? "latched" : down ? "pressed" : "up");
    }
    p.fill(23, help);
    p.fill(24, help);
    p.text(1, 23, help, "0-4 press SW0-SW4 (down while the key repeats)   Shift+0-4 or F1-F5 latch/free");
    p.text(1, 24, help, "m/M module   i idle 7F/7E   r release all switches   q or Esc leave");
    session_.show(screen_);
  }

  BoardStore& store_;
  TerminalSession session_;
  TextScreen screen_;
  std::array<SwitchHold, switch_count> holds_{};
  bool leaving_ = false;
};

}  // namespace

int run_terminal_board_view(BoardStore& store) {
  BoardView view(store);
  return view.run();
}

}  // namespace kitpc
