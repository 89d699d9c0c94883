// Module ERROR, its upper half: the installer's questions in the message
// box, above the screen's boxes and the keys. Each shows its text, reads
// keys until one of its sets, and returns, unwinds, or sets the abort flag
// and unwinds (recovery.h); the fatal report's box is here too.
#pragma once

#include <string>
#include <string_view>

#include "recovery.h"

// Gives the layers below the questions their questions: the fatal report's
// box, and "Abort installation? (Y/N)" for a Ctrl-C that a key read meets.
void connect_questions();

// The message with every `mark` in it replaced by `substitution`.
std::string substituted(std::string_view message, char mark, std::string_view substitution);

// A question in the message box: every `$` of `message` becomes
// `substitution`; keys are read (upper-cased) until one is in a set. A key
// of `unwind_keys` unwinds, one of `abort_keys` sets the abort flag and
// unwinds, one of `continue_keys` returns it. With the abort flag set it
// unwinds at once, showing nothing. The sets hold the keys' characters
// ("\x1b" is ESC, "\r" ENTER).
int question(std::string_view message, std::string_view substitution, std::string_view unwind_keys,
             std::string_view continue_keys, std::string_view abort_keys);

// The installer's questions, each with its keys.
// "Abort installation? (Y/N)": Y aborts, N and ESC return.
void ask_abort_installation();
// "A)bort or R)estart Installation? ESC to continue.": R restarts (unwinds
// with restart_requested set), A aborts, ESC returns.
void ask_abort_or_restart();
// "Could not write file $, , S)kip file, A)bort?" and its kin
// (file_question_*): S returns (skip the file), A and ESC abort.
void ask_file_failure(std::string_view message, std::string_view file);
inline constexpr std::string_view file_question_write = "Could not write file $, , S)kip file, A)bort?";
inline constexpr std::string_view file_question_read = "Could not read file $, , S)kip file, A)bort?";
inline constexpr std::string_view file_question_create = "Cannot Create $, S)kip file, A)bort?";
inline constexpr std::string_view file_question_execute = "Cannot Execute $, S)kip file, A)bort?";
inline constexpr std::string_view file_question_call = "Call Failed, , S)kip file, A)bort?";
// "Disk Full. Press ESC.": ESC unwinds.
[[noreturn]] void report_disk_full();
// A notice that waits for ESC and returns: "Wrong disk in drive $. Press
// ESC." (with the drive), " Invalid Drive. Press ESC ", " Path not Found.
// Press ESC ", " Invalid drive or path.  Press ESC.", a path symbol's error
// text + " Press ESC.".
void notify(std::string_view message, std::string_view substitution = {});
inline constexpr std::string_view notice_wrong_disk = "Wrong disk in drive $. Press ESC.";
inline constexpr std::string_view notice_invalid_drive = " Invalid Drive. Press ESC ";
inline constexpr std::string_view notice_path_not_found = " Path not Found. Press ESC ";
inline constexpr std::string_view notice_invalid_drive_or_path = " Invalid drive or path.  Press ESC.";
inline constexpr std::string_view notice_press_esc = " Press ESC.";  // after a path symbol's error text
// "Insert DESTINATION disk for drive $:, Press ENTER when ready." and the
// SOURCE one, for drive letter `drive`: ENTER returns, ESC unwinds.
void ask_insert_disk(std::string_view message, char drive);
inline constexpr std::string_view insert_destination_disk =
    "Insert DESTINATION disk for drive $:, Press ENTER when ready.";
inline constexpr std::string_view insert_source_disk = "Insert SOURCE disk for drive $:, Press ENTER when ready.";
