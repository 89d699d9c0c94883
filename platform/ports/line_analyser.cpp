/*
 * Keeps a window in time over a copy of the board's line history and reports when its picture
 * would differ. follow() refreshes that copy and, unless paused, moves the right edge; the left
 * edge is derived from it and the zoom. User actions set `touched_`, which the next follow()
 * reports and clears. Looking up changes by time rests on edge_at(), a binary search that needs
 * the history in time order.
 */
#include "ports/line_analyser.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace kitpc {

namespace {
// Ascending, so zooming in lowers the index. Each span divides evenly into the 8 divisions (10000
// / 8 = 1250).
constexpr std::array<std::int64_t, 12> spans_us = {10000,   20000,   50000,   100000,   200000,   500000,
                                                   1000000, 2000000, 5000000, 10000000, 20000000, 50000000};
}  // namespace

std::string LineAnalyser::line_name(int line) {
  return line < 8 ? "D" + std::to_string(line) : "S" + std::to_string(line - 8 + 3);
}

bool LineAnalyser::level(const LineEdge& edge, int line) {
  return line < 8 ? (edge.data >> line & 1) != 0 : (edge.status >> (line - 8 + 3) & 1) != 0;
}

std::int64_t LineAnalyser::span_us() const { return spans_us[static_cast<std::size_t>(zoom_)]; }

// Rounds up to a division boundary strictly after now, since the right edge itself is not shown.
// At a 2 s span a division is 250000: 1100000 gives 1250000, and exactly 1000000 gives 1250000
// too.
std::int64_t LineAnalyser::scrolled_right(std::int64_t now_us) const {
  const std::int64_t step = span_us() / divisions;
  return (now_us / step + 1) * step;  // the division that holds now, whole
}

bool LineAnalyser::follow(BoardStore& store) {
  // Taken before follow_lines() refreshes the history, to be compared with it afterwards.
  const std::uint64_t count = history_.count;
  const std::uint32_t run = history_.run;
  store.follow_lines(history_);
  bool changed = touched_ || history_.run != run;
  touched_ = false;
  if (history_.run != run) {
    // A new run's times start again: the marks of the last one mean nothing here.
    mark_a_.reset();
    mark_b_.reset();
    // A paused edge still holds a time of the old run, so it is moved once to the new run's
    // present and then stays put.
    if (paused_) right_us_ = scrolled_right(store.lines_now_us());
  }
  if (!paused_) {
    // The stretch tested below covers the old window and the new one together, so a change that
    // leaves the view counts as well as one that enters it. It needs the old `right_us_`, which is
    // therefore replaced last.
    const std::int64_t right = scrolled_right(store.lines_now_us());
    // Flat lines look the same wherever the view stands.
    const bool scrolled =
        right != right_us_ && shows_something(std::min(right, right_us_) - span_us(), std::max(right, right_us_));
    changed = changed || scrolled || history_.count != count;
    right_us_ = right;
  }
  return changed;
}

bool LineAnalyser::shows_something(std::int64_t from_us, std::int64_t to_us) const {
  const auto inside = [&](std::int64_t t) { return t >= from_us && t < to_us; };
  if (mark_a_ && inside(*mark_a_)) return true;
  if (mark_b_ && inside(*mark_b_)) return true;
  const auto& e = history_.edges;
  // The changes are in time order: the newest one in or after the stretch.
  const std::ptrdiff_t last = edge_at(to_us - 1);
  return last >= 0 && e[static_cast<std::size_t>(last)].time_us >= from_us;
}

void LineAnalyser::toggle_pause() {
  paused_ = !paused_;
  touched_ = true;
}

void LineAnalyser::zoom_in() {
  if (zoom_ > 0) --zoom_;
  // Set even at the end of the range, so the next follow() reports a change although the span
  // stayed the same.
  touched_ = true;
}

void LineAnalyser::zoom_out() {
  if (zoom_ + 1 < static_cast<int>(spans_us.size())) ++zoom_;
  touched_ = true;
}

// Finds the first change later than `time_us` and steps back one. With changes at 0, 100, 100 and
// 250, time 100 gives index 2, the last of the equals, and time -1 gives -1.
std::ptrdiff_t LineAnalyser::edge_at(std::int64_t time_us) const {
  const auto& e = history_.edges;
  const auto after = std::upper_bound(e.begin(), e.end(), time_us,
                                      [](std::int64_t t, const LineEdge& edge) { return t < edge.time_us; });
  return (after - e.begin()) - 1;
}

void LineAnalyser::set(std::optional<std::int64_t>& mark, std::int64_t time_us, std::int64_t snap_us) {
  touched_ = true;
  mark = time_us;
  const auto& e = history_.edges;
  // The first change is the lines as the history began, no edge of a line.
  const std::ptrdiff_t at = edge_at(time_us);
  // One more than the snap, so that a change exactly `snap_us` away still counts. Of two changes
  // equally far off, the earlier wins, as the later is not strictly nearer.
  std::int64_t best = snap_us + 1;
  // In time order only the neighbours on either side of `time_us` can be the nearest.
  for (std::ptrdiff_t i : {at, at + 1}) {
    if (i < 1 || i >= static_cast<std::ptrdiff_t>(e.size())) continue;
    const std::int64_t distance = std::llabs(e[static_cast<std::size_t>(i)].time_us - time_us);
    if (distance < best) {
      best = distance;
      mark = e[static_cast<std::size_t>(i)].time_us;
    }
  }
}

void LineAnalyser::step_mark_a(int direction) {
  touched_ = true;
  const auto& e = history_.edges;
  if (e.size() < 2) return;
  const std::int64_t from = mark_a_.value_or(right_us_);
  std::ptrdiff_t at = edge_at(from);
  // `at` is the last change at or before `from`, so the one after it is the next. Going back, `at`
  // itself is the previous one unless `from` stands on it.
  if (direction > 0) {
    at = at + 1;
  } else if (at >= 0 && e[static_cast<std::size_t>(at)].time_us == from) {
    --at;
  }
  // Keeps off entry 0 and stops at the ends of the history; the size check above ensures that the
  // lower bound does not exceed the upper.
  at = std::clamp<std::ptrdiff_t>(at, 1, static_cast<std::ptrdiff_t>(e.size()) - 1);
  mark_a_ = e[static_cast<std::size_t>(at)].time_us;
  // A mark that leaves a paused view takes the view along.
  if (paused_ && (*mark_a_ > right_us_ || *mark_a_ < left_us())) right_us_ = *mark_a_ + span_us() / 2;
}

void LineAnalyser::mark_b_at_a() {
  touched_ = true;
  // With A unset, this clears B as well.
  mark_b_ = mark_a_;
}

std::string LineAnalyser::interval_text(std::int64_t us) {
  char text[32];
  // The unit is chosen by magnitude and the sign is put in front: 250000 gives "250.0 ms", -12340
  // gives "-12.34 ms".
  const std::int64_t a = std::llabs(us);
  const char* sign = us < 0 ? "-" : "";
  if (a < 1000)
    std::snprintf(text, sizeof text, "%s%lld \xE6s", sign, static_cast<long long>(a));  // µ in code page 437
  else if (a < 100000) std::snprintf(text, sizeof text, "%s%.2f ms", sign, a / 1000.0);
  else if (a < 1000000) std::snprintf(text, sizeof text, "%s%.1f ms", sign, a / 1000.0);
  else std::snprintf(text, sizeof text, "%s%.3f s", sign, a / 1e6);
  return text;
}

std::string LineAnalyser::status_text() const {
  return std::string(paused_ ? "paused " : "live ") + interval_text(span_us()).c_str();
}

std::string LineAnalyser::mark_text() const {
  char text[80] = "";
  if (mark_a_ && mark_b_)
    std::snprintf(text, sizeof text, "A %.6f s  A-B %s", *mark_a_ / 1e6, interval_text(*mark_a_ - *mark_b_).c_str());
  else if (mark_a_) std::snprintf(text, sizeof text, "A %.6f s", *mark_a_ / 1e6);
  else if (mark_b_) std::snprintf(text, sizeof text, "B %.6f s", *mark_b_ / 1e6);
  return text;
}

}  // namespace kitpc
