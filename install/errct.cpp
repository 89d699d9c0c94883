// Module ERRCT: the critical-error handler on interrupt 0x24.
#include "errct.h"

#include <array>
#include <string_view>

#include "questions.h"

namespace {
constexpr std::array<std::string_view, 16> messages = {
    "Disk in Drive @: is Write Protected.",
    "Unknown Unit.",
    "Drive @: Not Ready.",
    "Critical Disk Error, Drive @:.",
    "Data Integrity Error, Drive @:.",
    "Critical Disk Error, Drive @:.",
    "Seek Error, Drive @:.",
    "Unknown Media in Drive @:.",
    "Sector Not Found, Drive @:.",
    "Printer Out of Paper.",
    "Write Fault, Drive @:.",
    "Read Fault, Drive @:.",
    "Disk Failure.",
    "Critical Disk Error, Drive @:.",
    "Bad Memory Image of FAT.",
    "Error Accessing Device $.",
};
constexpr std::size_t message_other_disk_error = 13, message_fat = 14, message_device = 15;
constexpr std::string_view question_tail = "  A)bort or R)etry?";

// A device header: the attribute word at offset 4 (bit 15: a character
// device), the 8-character name at offset 10.
constexpr std::size_t header_attribute = 4, header_name = 10, device_name_length = 8;

// DOS's answers in AL.
constexpr std::uint8_t answer_retry = 1, answer_abort = 2;

interrupt_handler replaced_vector = nullptr;
bool installed = false;
}  // namespace

CriticalMessage critical_error_message(unsigned error_number, unsigned device_word, const std::uint8_t* device_header) {
  if (device_word & 0x8000) {
    const bool character_device = device_header && (device_header[header_attribute + 1] & 0x80);
    if (!character_device) return {std::string(messages[message_fat]), {}};
    std::string name;
    for (std::size_t i = 0; i < device_name_length && device_header[header_name + i] != ' '; ++i)
      name += static_cast<char>(device_header[header_name + i]);
    return {std::string(messages[message_device]), name};
  }
  const std::size_t index = (error_number & 0xFF) <= 12 ? (error_number & 0xFF) : message_other_disk_error;
  const char drive = static_cast<char>('A' + (device_word & 0xFF));
  return {substituted(messages[index], '@', std::string_view(&drive, 1)), {}};
}

void critical_error_handler(REGS* regs) {
  // The virtual DOS gives no device header: its critical errors are disks'.
  const CriticalMessage message = critical_error_message(regs->x.di, regs->x.ax, nullptr);
  const std::string text = message.text + std::string(question_tail);
  const auto ask = [&] { question(text, message.device, "A\x1b", "R", {}); };
  if (child_running) {
    regs->h.al = attempt(module_errct, __LINE__, ask) ? answer_retry : answer_abort;
    return;
  }
  ask();
  regs->h.al = answer_retry;
}

void install_critical_error_handler() {
  if (installed) return;
  replaced_vector = getvect(0x24);
  setvect(0x24, critical_error_handler);
  installed = true;
}

void remove_critical_error_handler() {
  if (!installed) return;
  setvect(0x24, replaced_vector);
  installed = false;
}
