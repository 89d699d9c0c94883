/*
 * Turns the text of a script into a list of timed events for a display to play later. load_script
 * has read_script_file bring the whole file into memory and passes the text to parse_script, which
 * takes it line by line: a time, an event word, then that event's own arguments. Times may not go
 * backwards, so the list comes out in playing order and a player needs just an index into it. A
 * bad line throws UsageError, and the first one ends the parse with no list returned.
 */
#include "display/headless/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "base/parse.h"
#include "base/printable.h"

namespace kitpc {

namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Takes the next word off the front of `s`. The white space after the word stays in `s`:
// strip_comment needs it to recognise a '#' that follows, and `type` drops exactly one character
// of it. With nothing left the word is empty, which callers treat as a missing argument.
std::string_view next_word(std::string_view& s) {
  s = trim(s);
  const std::size_t end = s.find_first_of(" \t");
  std::string_view word = s.substr(0, end);
  s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
  return word;
}

// A comment starts at a '#' at the start of the text or after white space;
// the white space before it goes with it.
std::string_view strip_comment(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t')) {
      s = s.substr(0, i);
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
      return s;
    }
  return s;
}

// A failed parse gives 0, so callers must look at `ok`: without it `sw x down` would press switch
// 0. Each call overwrites `ok`.
int to_int(std::string_view text, bool& ok) {
  const std::optional<int> value = parse_integer(text);
  ok = value.has_value();
  return value.value_or(0);
}
}  // namespace

std::vector<ScriptEvent> parse_script(std::string_view text, const std::string& name) {
  std::vector<ScriptEvent> events;
  std::int64_t previous = 0;
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without a newline is still parsed, and a newline at the very end adds no empty
    // line.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_number;
    // Throws on every call, so the code after a failed check may rely on that check, as `*key`
    // does below.
    auto fail = [&](const std::string& why) {
      throw UsageError(printable(name) + ":" + std::to_string(line_number) + ": " + why);
    };
    std::string_view rest = line;
    std::string_view when = next_word(rest);
    if (when.empty() || when.front() == '#') continue;
    std::string_view word = next_word(rest);
    // `key #` names the key '#'; everywhere else the comment rule holds.
    std::string_view key_name;
    if (word == "key") key_name = next_word(rest);
    rest = strip_comment(rest);

    ScriptEvent e;
    e.line = line_number;
    try {
      const bool relative = when.front() == '+';
      const std::int64_t t = parse_time(relative ? when.substr(1) : when);
      // A '+' time counts from the event line before: with that one at 2000000, +500000 gives
      // 2500000.
      e.time_us = relative ? previous + t : t;  // both at most max_time_us: no overflow
    } catch (const UsageError& err) {
      fail(err.what());
    }
    if (e.time_us > max_time_us) fail("time beyond the longest run (1000000000s): " + printable(when));
    // Equal times pass, and such events keep the order of their lines. As `previous` starts at 0,
    // a negative time fails here too.
    if (e.time_us < previous) fail("event earlier than the one before it");
    previous = e.time_us;

    bool ok = true;
    if (word == "key") {
      auto key = key_from_name(key_name);
      if (!key) fail("unknown key '" + printable(key_name) + "'");
      e.kind = ScriptEvent::Kind::key;
      e.key = *key;
      events.push_back(e);
    } else if (word == "type") {
      // One separator goes and no more, so two spaces after `type` type a space first. Spaces at
      // the end of the line are not typed, as next_word has already trimmed them.
      if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
      for (char c : rest) {
        auto stroke = stroke_for_char(c);
        if (!stroke) fail("no key types '" + printable(std::string_view(&c, 1)) + "'");
        // A character becomes a key event of its own with the line's time, so `type ab` gives two
        // events at the same moment.
        ScriptEvent k = e;
        k.kind = ScriptEvent::Kind::key;
        k.key = *pc_key(stroke->scan, stroke->shift ? mod_shift : mod_none);
        events.push_back(k);
      }
    } else if (word == "sw") {
      e.kind = ScriptEvent::Kind::sw;
      e.number = to_int(next_word(rest), ok);
      const std::string_view state = next_word(rest);
      if (!ok || e.number < 0 || e.number > 4) fail("sw: expected a switch 0 to 4");
      if (state != "down" && state != "up") fail("sw: expected down or up");
      e.down = state == "down";
      events.push_back(e);
    } else if (word == "status") {
      e.kind = ScriptEvent::Kind::status;
      const std::string_view value = next_word(rest);
      if (value == "auto") {
        e.number = -1;
      } else {
        e.number = to_int(value, ok);
        if (!ok || e.number < 0 || e.number > 0xFF) fail("status: expected a byte such as 0x7F, or auto");
      }
      events.push_back(e);
    } else if (word == "mouse" || word == "click") {
      e.kind = word == "mouse" ? ScriptEvent::Kind::mouse : ScriptEvent::Kind::click;
      // Y has its own flag, since a good Y would otherwise overwrite the failure of a bad X.
      bool ok_y = true;
      e.number = to_int(next_word(rest), ok);
      e.y = to_int(next_word(rest), ok_y);
      if (!ok || !ok_y) fail(std::string(word) + ": expected X Y");
      events.push_back(e);
    } else if (word == "button") {
      const std::string_view state = next_word(rest);
      if (state != "down" && state != "up") fail("button: expected down or up");
      e.kind = ScriptEvent::Kind::button;
      e.down = state == "down";
      events.push_back(e);
    } else if (word == "swap" || word == "eject") {
      // The display hands the machine "L", "L N" (disk N of the set) or "L -" (taken out).
      const std::string_view drive = next_word(rest);
      // Accepts `b` or `b:`. An empty word fails the size tests, so drive[0] is not reached for
      // it.
      if ((drive.size() != 1 && !(drive.size() == 2 && drive[1] == ':')) ||
          !std::isalpha(static_cast<unsigned char>(drive[0])))
        fail(std::string(word) + ": expected a drive letter");
      e.kind = ScriptEvent::Kind::swap;
      e.text = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0]))));
      const std::string_view number = next_word(rest);
      if (word == "eject") {
        if (!number.empty()) fail("eject: expected a drive letter only");
        e.text += " -";
      } else if (!number.empty()) {
        const std::optional<int> n = parse_integer(number);
        if (!n || *n < 1 || !next_word(rest).empty()) fail("swap: expected a drive letter and a disk number from 1");
        // `swap b: 2` gives "B 2", `swap b` gives "B" and `eject b` gives "B -".
        e.text += " " + std::to_string(*n);
      }
      events.push_back(e);
    } else if (word == "snap") {
      e.kind = ScriptEvent::Kind::snap;
      // The whole rest of the line is the name, so it may hold spaces.
      e.text = std::string(trim(rest));  // none: a picture as the screenshot key takes it
      events.push_back(e);
    } else if (word == "stop") {
      e.kind = ScriptEvent::Kind::stop;
      events.push_back(e);
    } else {
      fail("unknown event '" + printable(word) + "'");
    }
    // `type` and `snap` use `rest` without consuming it, so they are left out of this check for
    // surplus words.
    if (word != "type" && word != "snap" && !trim(rest).empty()) fail("unexpected '" + printable(trim(rest)) + "'");
  }
  return events;
}

std::string read_script_file(const std::string& path) {
  const std::string shown = printable(path);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw UsageError("cannot read the script " + shown + ": " + std::strerror(errno));
  struct stat st {};
  // Opening a directory for reading succeeds, so it has to be caught here.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    throw UsageError("the script " + shown + " is a directory");
  }
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may change errno, so the read's error is kept first.
      const int error = errno;
      close(fd);
      throw UsageError("cannot read the script " + shown + ": " + std::strerror(error));
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    // Checked after each chunk, so a source with no end, such as a pipe, stops soon after the
    // limit. Exactly 1048576 bytes still pass.
    if (text.size() > max_script_bytes) {
      close(fd);
      throw UsageError("the script " + shown + " is longer than 1 MiB");
    }
  }
  close(fd);
  return text;
}

std::vector<ScriptEvent> load_script(const std::string& path) { return parse_script(read_script_file(path), path); }

}  // namespace kitpc
