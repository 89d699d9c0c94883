// `kit board` in a terminal: the simulated board's latch, status and module
// drawn live, and its five switches worked from the keyboard.
#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "display/terminal/terminal_board_view.h"

#include "display/terminal/terminal_session.h"
#include "ports/board_module.h"
#include "screen/text_screen.h"

namespace kitpc {

namespace {

using Clock = std::chrono::steady_clock;

// The session counts its key deadlines in microseconds on the steady clock, so the time given to
// read_keys must come from that same clock; run turns a deadline back into a time_point on the
// same scale.
std::int64_t microseconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// The longest sleep between two drawings: a change made to the store from elsewhere shows after
// about this long even when no key comes.
constexpr auto poll_interval = std::chrono::milliseconds(33);
// A key held down sends itself again after the terminal's repeat delay
// (up to about 660 ms), then every few tens of milliseconds: a momentary
// switch stays down over the delay, and is let go soon after the repeats stop.
constexpr auto first_hold = std::chrono::milliseconds(750);
// Counted from the latest repeat, not added to what is left of first_hold.
constexpr auto repeat_hold = std::chrono::milliseconds(150);

using namespace view_colour;

// Bit 7 comes first, to match the D7..D0 and b7..b0 labels: 0x41 gives "0 1 0 0 0 0 0 1", without
// a trailing space.
std::string bits(std::uint8_t value) {
  std::string out;
  for (int b = 7; b >= 0; --b) {
    out += (value >> b) & 1 ? '1' : '0';
    if (b) out += ' ';
  }
  return out;
}

// Of a column of the analyser's text: the time it begins at.
std::int64_t column_time(const LineAnalyser& view, int column) {
  // Multiplying before dividing keeps the fraction of a column: with a span of 720 us, column 5
  // begins 50 us after the left edge. Column 72 is accepted too and gives the right edge, which
  // analyser_text needs as the end of the last column.
  return view.left_us() + view.span_us() * column / analyser_text_columns;
}

// What this view itself did to one switch. The store's bits alone can't tell who set them, so
// releasing on the way out depends on this record. The two flags are independent: a switch can be
// held and latched at once.
struct SwitchHold {
  bool held = false;  // by this view, until `release`
  Clock::time_point release;
  bool latched = false;  // by this view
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
      // A lone Esc may be the start of a sequence. Waking at its deadline lets read_keys settle it
      // then, instead of up to a whole poll interval later.
      if (const std::int64_t esc = session_.key_deadline_us(); esc != TerminalSession::never)
        wake = std::min(wake, Clock::time_point(std::chrono::microseconds(esc)));
      session_.wait_for_input(std::chrono::duration_cast<std::chrono::microseconds>(wake - now).count());
      // Keys are handled before releases fall due: a repeat that arrives just as its hold runs out
      // extends the hold, where the other order would let the switch go and press it again.
      for (const Key& key : session_.read_keys(microseconds(Clock::now()))) handle(key);
      release_due();
      draw(store_.snapshot());
    }
    // Both ways out of the loop, a leave key and a signal, come through here, so the store is not
    // left with this view's switches down.
    let_go();
    session_.restore();
    return 0;
  }

 private:
  void handle(Key key) {
    static constexpr std::string_view latch_keys = ")!@#$";  // Shift with 0..4 on a US keyboard
    if (key.ch >= '0' && key.ch <= '4') return hold(key.ch - '0');
    // The place in latch_keys is the switch number: '@' is at 2 and toggles SW2.
    if (auto at = latch_keys.find(static_cast<char>(key.ch)); key.ch && at != std::string_view::npos)
      return toggle(static_cast<int>(at));
    // Function keys carry no character, so the scan code counts only when ch is 0; F1 gives switch
    // 0.
    if (key.ch == 0 && key.scan >= scan::f1 && key.scan < scan::f1 + switch_count) return toggle(key.scan - scan::f1);
    // Arrow keys come with character 0 or 0xE0 depending on the key. Other keys of this kind end
    // here and do nothing.
    if (key.ch == 0 || key.ch == 0xE0) {
      if (key.scan == scan::left || key.scan == scan::right) analyser_.step_mark_a(key.scan == scan::left ? -1 : 1);
      return;
    }
    // The analyser's keys work while it is hidden too; its pause, zoom and marks then show when it
    // is next opened.
    switch (key.ch) {
      case 'a':
      case 'A': analyser_shown_ = !analyser_shown_; break;
      case 'p':
      case 'P': analyser_.toggle_pause(); break;
      case '+':
      case '=': analyser_.zoom_in(); break;
      case '-': analyser_.zoom_out(); break;
      case 'b':
      case 'B': analyser_.mark_b_at_a(); break;
      case 'q':
      case 'Q':
      case 0x1B: leaving_ = true; break;
      case 'm':
      case 'M':
        store_.update([&](BoardState& s) {
          // Adding module_count - 1 steps back by one without the remainder going negative, so 'M'
          // on module 0 wraps to the last module.
          const int next = (static_cast<int>(s.module) + (key.ch == 'm' ? 1 : module_count - 1)) % module_count;
          select_module(s, static_cast<Module>(next));
        });
        break;
      case 'i':
      // A value other than 0x07 becomes 0x07, so the key leads to one of the two idle settings
      // whatever was there before.
      case 'I': store_.update([](BoardState& s) { s.idle_low = s.idle_low == 0x07 ? 0x06 : 0x07; }); break;
      case 'r':
      case 'R':
        // The records are cleared with the store's bits; a latch left recorded here would make the
        // next toggle free the switch instead of latching it. Unlike let_go, this also releases
        // switches that others pressed.
        holds_ = {};
        store_.update([](BoardState& s) {
          s.held = 0;
          s.toggled = 0;
        });
        break;
      default: break;
    }
  }

  // Each repeat replaces the release time: pressed at 0 ms the switch is due at 750, and a repeat
  // at 660 moves that to 810. Only the first press writes to the store.
  void hold(int n) {
    SwitchHold& h = holds_[static_cast<std::size_t>(n)];
    h.release = Clock::now() + (h.held ? repeat_hold : first_hold);
    if (h.held) return;
    h.held = true;
    store_.update([&](BoardState& s) { s.held |= static_cast<std::uint8_t>(1u << n); });
  }

  // The direction follows this view's own record, not the store's bit, so a first toggle sets the
  // bit even when it is already set.
  void toggle(int n) {
    SwitchHold& h = holds_[static_cast<std::size_t>(n)];
    h.latched = !h.latched;
    const auto bit = static_cast<std::uint8_t>(1u << n);
    store_.update([&](BoardState& s) { s.toggled = h.latched ? (s.toggled | bit) : (s.toggled & ~bit); });
  }

  // Switches that fall due together are gathered in one mask and released in a single update; with
  // none due the store is not written.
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
    // Held and latched bits are gathered apart because the store keeps them in separate fields,
    // and only recorded bits are cleared.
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

  // The whole picture is rebuilt on each pass from one snapshot, so the latch, status and switches
  // shown belong to the same moment.
  void draw(const BoardState& s) {
    screen_.text_attribute = background;
    screen_.clear();
    screen_.set_cursor_shape(0x20, screen_.cursor_end());  // no cursor
    TextPainter p(screen_);
    p.fill(0, title);
    p.text(1, 0, title, "kit board  " + store_.path());
    const std::uint8_t status = status_byte(s);
    p.text(2, 2, label, "data latch");
    p.text(14, 2, background,
           format_text("D7..D0  %s   %02X   (%llu writes)", bits(s.data).c_str(), s.data,
                       static_cast<unsigned long long>(s.data_writes)));
    p.text(2, 3, label, "status");
    p.text(14, 3, background,
           format_text("b7..b0  %s   %02X   idle %s", bits(status).c_str(), status, s.idle_low == 0x06 ? "7E" : "7F"));
    // A negative override means that none is set.
    if (s.status_override >= 0) p.text(64, 3, lit, "set by a script");
    int switches_row = 16;
    if (analyser_shown_) {
      // The analyser takes the module's rows; the switches go below it.
      analyser_.follow(store_);
      const std::vector<std::string> rows = analyser_text(analyser_);
      for (std::size_t r = 0; r < rows.size(); ++r)
        p.text(1, 4 + static_cast<int>(r), r == 0 || r + 1 == rows.size() ? label : background, rows[r]);
      // The last analyser row is the axis; the switches' two rows follow directly below it, where
      // the other layout has its "switches" label.
      switches_row = 4 + analyser_text_rows - 1;
    } else {
      p.text(2, 5, label, "module");
      p.text(10, 5, background, std::string(module_name(s.module)));
      board_module(s.module).draw_text(
          p, s, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
      p.text(2, 16, label, "switches");
    }
    const std::uint8_t pressed = pressed_switches(s);
    for (int n = 0; n < switch_count; ++n) {
      const auto bit = static_cast<std::uint8_t>(1u << n);
      const int x = 2 + n * 15;
      const bool latched = s.toggled & bit, down = pressed & bit;
      p.text(x, switches_row + 1, down ? (latched ? 0x4F : 0x6F) : 0x70, format_text(" SW%d ", n));
      p.text(x, switches_row + 2, down ? (latched ? 0x0C : 0x0E) : dim, latched ? "latched" : down ? "pressed" : "up");
    }
    p.fill(23, help);
    p.fill(24, help);
    p.text(1, 23, help, "0-4 press SW0-SW4 (down while the key repeats)   Shift+0-4 or F1-F5 latch/free");
    if (analyser_shown_)
      p.text(1, 24, help, "a analyser off  p pause  +/- zoom  \x1B/\x1A mark A  b mark B at A  m i r  q leave");
    else p.text(1, 24, help, "m/M module  i idle 7F/7E  r release switches  a analyser  q or Esc leave");
    session_.show(screen_);
  }

  // Held by reference: the store must outlive the view.
  BoardStore& store_;
  TerminalSession session_;
  TextScreen screen_;
  std::array<SwitchHold, switch_count> holds_{};
  bool leaving_ = false;
  bool analyser_shown_ = false;
  LineAnalyser analyser_;
};

}  // namespace

// Gives exactly analyser_text_rows rows: head, data bus, one for each line, axis. The board view
// places its switches by that count.
std::vector<std::string> analyser_text(const LineAnalyser& view) {
  constexpr char high = '\xDF', low = '\xDC', changed = '\xDB';
  std::vector<std::string> rows;
  std::string head = "analyser  " + view.status_text();
  if (const std::string marks = view.mark_text(); !marks.empty()) head += "   " + marks;
  rows.push_back(head);
  const auto& edges = view.history().edges;
  const auto at = [&](std::ptrdiff_t i) -> const LineEdge& { return edges[static_cast<std::size_t>(i)]; };
  // The changes in each column: the first index at or before its start, the last before its end.
  std::vector<std::ptrdiff_t> first(analyser_text_columns), last(analyser_text_columns);
  for (int c = 0; c < analyser_text_columns; ++c) {
    first[c] = view.edge_at(column_time(view, c));
    // One microsecond before the next column begins, so a change exactly on the boundary belongs
    // to the column it starts.
    last[c] = view.edge_at(column_time(view, c + 1) - 1);
  }
  std::string bus = " D  ";
  for (int c = 0; c < analyser_text_columns;) {
    // A value written where the data byte (or the history) begins and holds for three columns.
    const std::ptrdiff_t i = last[c];
    // A negative index lies before the history, so a value also starts where the history does.
    const bool starts = i >= 0 && (c == 0 || last[c - 1] < 0 || at(i).data != at(last[c - 1]).data);
    // The same index two columns on means no change of any line between. If columns 10 to 12 all
    // end on edge 5 with data 0x41, "41 " fills them and the loop goes on at 13. A value that
    // can't fit stays blank.
    if (starts && c + 3 <= analyser_text_columns && last[c + 2] == i) {
      bus += format_text("%02X ", at(i).data);
      c += 3;
    } else {
      bus += ' ';
      ++c;
    }
  }
  rows.push_back(bus);
  for (int line = 0; line < LineAnalyser::line_count; ++line) {
    std::string row = " " + LineAnalyser::line_name(line) + " ";
    for (int c = 0; c < analyser_text_columns; ++c) {
      if (last[c] < 0) {
        row += ' ';  // before the history
        continue;
      }
      bool change = false;
      // Each edge in the column is compared with the one before it, so a pulse that returns to its
      // old level still shows as a change. With first 4 and last 6, edges 5 and 6 are tested. Edge
      // 0 has no predecessor, hence the clamp when the history begins inside the column.
      for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(first[c], 0) + 1; i <= last[c] && !change; ++i)
        change = LineAnalyser::level(at(i), line) != LineAnalyser::level(at(i - 1), line);
      row += change ? changed : LineAnalyser::level(at(std::max<std::ptrdiff_t>(first[c], 0)), line) ? high : low;
    }
    rows.push_back(row);
  }
  std::string axis = "    ";
  for (int c = 0; c < analyser_text_columns; ++c)
    axis += c % (analyser_text_columns / LineAnalyser::divisions) == 0 ? '+' : '-';
  // A mark outside the view is dropped. The right edge is excluded, so the column is at most 71
  // and the index, after the label's four characters, stays inside the axis.
  const auto mark = [&](std::optional<std::int64_t> t, char name) {
    if (!t || *t < view.left_us() || *t >= view.right_us()) return;
    axis[static_cast<std::size_t>(4 + (*t - view.left_us()) * analyser_text_columns / view.span_us())] = name;
  };
  // B goes first, so A stays visible when both fall in one column.
  mark(view.mark_b(), 'B');
  mark(view.mark_a(), 'A');
  rows.push_back(axis);
  return rows;
}

int run_terminal_board_view(BoardStore& store) {
  BoardView view(store);
  return view.run();
}

}  // namespace kitpc
