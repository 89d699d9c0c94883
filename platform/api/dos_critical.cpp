#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "api/critical_error.h"
#include "api/the_machine.h"
#include "bios/memory_map.h"

namespace kitpc {

namespace {
// DOS's bits in AH of a critical error: the answers the handler may give.
constexpr std::uint8_t allow_fail = 0x08, allow_retry = 0x10, allow_ignore = 0x20;
// A disk error may be retried or failed; ignoring it is not offered.
constexpr std::uint8_t disk_answers = allow_fail | allow_retry;

// DOS 3.3's words for the device's error codes.
constexpr std::array<std::string_view, 13> error_texts = {
    "Write protect error", "Unknown unit",      "Not ready",          "Unknown command", "Data error",
    "Bad call format",     "Seek error",        "Non-DOS disk",       "Sector not found",
    "Printer out of paper", "Write fault",      "Read fault",         "General failure"};

// DOS says these on the console itself, wherever standard output goes.
void say(std::string_view text) {
  the_machine().tick();
  teletype_out(std::string(text));
}

[[noreturn]] void end_program() { std::exit(exit_aborted); }
}  // namespace

void dos_critical_error_question(REGS* regs) {
  REGS& r = *regs;
  const std::size_t code = r.x.di & 0xFF;
  std::string message = code < error_texts.size() ? std::string(error_texts[code]) : "General failure";
  message += (r.h.ah & 1) ? " writing drive " : " reading drive ";
  message += static_cast<char>('A' + r.h.al);
  std::string question = "Abort, Retry";
  if (r.h.ah & allow_ignore) question += ", Ignore";
  if (r.h.ah & allow_fail) question += ", Fail";
  question += "?";
  say("\r\n" + message + "\r\n" + question);
  for (;;) {
    const Key key = the_machine().read_key();
    const int letter = std::toupper(key.ch);
    std::optional<CriticalAnswer> answer;
    if (letter == 'A') answer = CriticalAnswer::abort;
    else if (letter == 'R') answer = CriticalAnswer::retry;
    else if (letter == 'I' && (r.h.ah & allow_ignore)) answer = CriticalAnswer::ignore;
    else if (letter == 'F' && (r.h.ah & allow_fail)) answer = CriticalAnswer::fail;
    if (!answer) continue;
    say(std::string(1, static_cast<char>(key.ch)) + "\r\n");
    r.h.al = static_cast<std::uint8_t>(*answer);
    return;
  }
}

CriticalAnswer critical_error(int drive, bool writing, int error_code, DiskArea area) {
  if (!getvect(0x24)) return CriticalAnswer::fail;  // a vector set to nothing answers nothing
  REGS r{};
  r.h.ah = static_cast<std::uint8_t>((writing ? 1 : 0) | (static_cast<int>(area) << 1) | disk_answers);
  r.h.al = static_cast<std::uint8_t>(drive);
  r.x.di = static_cast<std::uint16_t>(error_code & 0xFF);
  int86(0x24, &r, &r);
  switch (r.h.al) {
    case static_cast<std::uint8_t>(CriticalAnswer::retry): return CriticalAnswer::retry;
    case static_cast<std::uint8_t>(CriticalAnswer::abort): end_program();
    default: return CriticalAnswer::fail;  // fail, and an ignore or answer DOS does not allow
  }
}

void ensure_floppy_letter(int drive) {
  Machine& m = the_machine();
  if (m.bios().floppies != 1 || drive < 0 || drive > 1) return;
  if (read_memory(m, single_floppy_byte) == drive) return;
  say(std::string("\r\nInsert diskette for drive ") + static_cast<char>('A' + drive) +
      ": and press any key when ready\r\n");
  m.read_key();
  write_memory(m, single_floppy_byte, static_cast<std::uint8_t>(drive));
}

void dos_ctrl_c(REGS*) { end_program(); }

void dos_break_function(REGS& r) {
  Machine& m = the_machine();
  switch (r.h.al) {
    case 0: r.h.dl = m.break_check() ? 1 : 0; break;
    case 1: m.set_break_check((r.h.dl & 1) != 0); break;
    case 5: r.h.dl = 3; break;
    default: r.h.al = 0xFF; break;
  }
}

void dos_check_break(const REGS& r) {
  // 06h and 07h read Ctrl-C as a key.
  const bool character_function = r.h.ah >= 0x01 && r.h.ah <= 0x0C && r.h.ah != 0x06 && r.h.ah != 0x07;
  Machine& m = the_machine();
  if (!character_function && !m.break_check()) return;
  if (!m.key_waiting()) return;
  const std::optional<Key> key = m.keyboard().peek_key();
  if (!key || key->ch != 0x03) return;
  m.read_key();
  say("^C\r\n");
  REGS regs = r;
  int86(0x23, &regs, &regs);
}

}  // namespace kitpc
