#include "dos/dos_critical.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace kitpc {

namespace {
// DOS's bits in AH of a critical error: the answers the handler may give.
constexpr std::uint8_t allow_fail = 0x08, allow_retry = 0x10, allow_ignore = 0x20;
// A disk error may be retried or failed; ignoring it is not offered.
constexpr std::uint8_t disk_answers = allow_fail | allow_retry;

// DOS 3.3's words for the device's error codes.
// clang-format off
constexpr std::array<std::string_view, 13> error_texts = {
    "Write protect error", "Unknown unit",      "Not ready",          "Unknown command", "Data error",
    "Bad call format",     "Seek error",        "Non-DOS disk",       "Sector not found",
    "Printer out of paper", "Write fault",      "Read fault",         "General failure"};
// clang-format on
}  // namespace

void critical_error_question(DosMachine& m, DosRegisters& r) {
  const std::size_t code = r.di & 0xFF;
  std::string message = code < error_texts.size() ? std::string(error_texts[code]) : "General failure";
  message += (r.ah() & 1) ? " writing drive " : " reading drive ";
  message += static_cast<char>('A' + r.al());
  std::string question = "Abort, Retry";
  if (r.ah() & allow_ignore) question += ", Ignore";
  if (r.ah() & allow_fail) question += ", Fail";
  question += "?";
  m.say("\r\n" + message + "\r\n" + question);
  for (;;) {
    const std::uint8_t key = m.read_key();
    const int letter = std::toupper(key);
    std::optional<CriticalAnswer> answer;
    if (letter == 'A') answer = CriticalAnswer::abort;
    else if (letter == 'R') answer = CriticalAnswer::retry;
    else if (letter == 'I' && (r.ah() & allow_ignore)) answer = CriticalAnswer::ignore;
    else if (letter == 'F' && (r.ah() & allow_fail)) answer = CriticalAnswer::fail;
    if (!answer) continue;
    m.say(std::string(1, static_cast<char>(key)) + "\r\n");
    r.set_al(static_cast<std::uint8_t>(*answer));
    return;
  }
}

CriticalAnswer critical_error(DosMachine& m, int drive, bool writing, int error_code, DiskArea area) {
  if (!m.has_handler(0x24)) return CriticalAnswer::fail;  // a vector set to nothing answers nothing
  DosRegisters r;
  r.set_ah(static_cast<std::uint8_t>((writing ? 1 : 0) | (static_cast<int>(area) << 1) | disk_answers));
  r.set_al(static_cast<std::uint8_t>(drive));
  r.di = static_cast<std::uint16_t>(error_code & 0xFF);
  m.interrupt(0x24, r);
  switch (r.al()) {
    case static_cast<std::uint8_t>(CriticalAnswer::retry): return CriticalAnswer::retry;
    case static_cast<std::uint8_t>(CriticalAnswer::abort): std::exit(exit_aborted);
    default: return CriticalAnswer::fail;  // fail, and an ignore or answer DOS does not allow
  }
}

void ensure_floppy_letter(DosMachine& m, int drive) {
  if (m.floppy_drives() != 1 || drive < 0 || drive > 1) return;
  if (m.floppy_letter() == drive) return;
  m.say(std::string("\r\nInsert diskette for drive ") + static_cast<char>('A' + drive) +
        ": and press any key when ready\r\n");
  m.read_key();
  m.set_floppy_letter(drive);
}

void end_on_ctrl_c() { std::exit(exit_aborted); }

void check_break(DosMachine& m, const DosRegisters& r) {
  // 06h and 07h read Ctrl-C as a key.
  const bool character_function = r.ah() >= 0x01 && r.ah() <= 0x0C && r.ah() != 0x06 && r.ah() != 0x07;
  if (!character_function && !m.break_check()) return;
  if (!m.key_waiting()) return;
  if (m.waiting_character() != 0x03) return;
  m.read_key();
  m.say("^C\r\n");
  DosRegisters regs = r;
  m.interrupt(0x23, regs);
}

void connect_machine(DosFiles& files, DosMachine& m) {
  // A disk that cannot do what a file function asks is DOS's critical error:
  // the program's interrupt 0x24 handler, or DOS's question, answers it.
  files.critical = [&m](const CriticalError& e) { return critical_error(m, e.drive - 'A', e.writing, e.code); };
  files.using_drive = [&m](char letter) { ensure_floppy_letter(m, letter - 'A'); };
  files.break_pressed = [&m] {
    DosRegisters r;
    m.interrupt(0x23, r);
  };
  files.floppy_letter = [&m]() -> std::optional<int> {
    if (m.floppy_drives() != 1) return std::nullopt;
    return m.floppy_letter() & 1;
  };
  files.set_floppy_letter = [&m](int letter) { m.set_floppy_letter(letter); };
}

}  // namespace kitpc
