// The logic analyser of the board's views: what it shows of the lines'
// history (ports/board_store.h). Its window on the history is `span` wide
// and ends at the run's time now, or where it was paused; it scrolls a
// division (an eighth of the span) at a time, so that a board at rest costs
// a view a few pictures per change rather than one every frame, and none at
// all once the changes have left the view. Two marks,
// A and B, each put on the nearest change of a line, give their times and
// the interval between them. The window's panel draws it in pixels and the
// terminal's board view in text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ports/board_store.h"

namespace kitpc {

class LineAnalyser {
 public:
  // The lines shown, top to bottom: D0..D7, then status bits 3..7.
  static constexpr int line_count = 13;
  static constexpr int divisions = 8;
  static std::string line_name(int line);
  // Line `line`'s level in `edge`.
  static bool level(const LineEdge& edge, int line);

  // Brings the history and the time now up to date from `store`. True when
  // the view would look different: new changes, a scroll by a division, or
  // the user's pause, zoom or marks since the last call.
  bool follow(BoardStore& store);

  bool paused() const { return paused_; }
  void toggle_pause();
  // Narrower (in) or wider (out), in steps of 1, 2, 5: 10 ms to 50 s.
  void zoom_in();
  void zoom_out();
  std::int64_t span_us() const;
  // The time at the view's right edge (what lies at it or after is not
  // shown), and at its left.
  std::int64_t right_us() const { return right_us_; }
  std::int64_t left_us() const { return right_us_ - span_us(); }

  // Marks A and B, put on the change of any line nearest `time_us` when one
  // lies within `snap_us`, else at `time_us`.
  void set_mark_a(std::int64_t time_us, std::int64_t snap_us) { set(mark_a_, time_us, snap_us); }
  void set_mark_b(std::int64_t time_us, std::int64_t snap_us) { set(mark_b_, time_us, snap_us); }
  // Moves A to the previous (-1) or next (+1) change of the lines, from the
  // right edge when A is not set; B where A is.
  void step_mark_a(int direction);
  void mark_b_at_a();
  std::optional<std::int64_t> mark_a() const { return mark_a_; }
  std::optional<std::int64_t> mark_b() const { return mark_b_; }

  const LineHistory& history() const { return history_; }
  // The index of the last change at or before `time_us`, or -1 before the history.
  std::ptrdiff_t edge_at(std::int64_t time_us) const;

  // The numbers the view states: "live 2.000 s" / "paused 2.000 s" (the
  // span); "A 1.234567 s  A-B 10.00 ms" (what is set of the marks).
  std::string status_text() const;
  std::string mark_text() const;
  static std::string interval_text(std::int64_t us);

 private:
  void set(std::optional<std::int64_t>& mark, std::int64_t time_us, std::int64_t snap_us);
  std::int64_t scrolled_right(std::int64_t now_us) const;
  // A change of the lines (the history's beginning too) or a mark lies in [from, to).
  bool shows_something(std::int64_t from_us, std::int64_t to_us) const;

  LineHistory history_;
  int zoom_ = 7;  // index into the spans: 2 s
  bool paused_ = false;
  std::int64_t right_us_ = 0;
  std::optional<std::int64_t> mark_a_, mark_b_;
  bool touched_ = true;  // the user changed the view since the last follow
};

}  // namespace kitpc
