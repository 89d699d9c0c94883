// The installer's main flow.
#include "installer.h"

#include <cctype>
#include <string>
#include <string_view>

#include "description.h"
#include "dos.h"
#include "errct.h"
#include "questions.h"
#include "getkey.h"
#include "io.h"
#include "screen.h"
#include "symstr.h"
#include "verdir.h"
#include "window/window.h"

namespace {
constexpr std::string_view usage_text =
    "INSTALL v1.0  Copyright (c) Vexel Software.\r\n"
    "\r\n"
    "USAGE: INSTALL [/b]\r\n"
    "  /b - Default to Black and White color set.\r\n";

constexpr std::string_view source_help =
    "Enter the drive from which you wish the INSTALL utility to copy files. Typically, this is the drive that "
    "contains the INSTALL/HELP disk.";
constexpr std::string_view source_path_help = "Enter the to the directory containing path the Vexel C 2.01 files.";

// An installation that ran to its end after a failure the user skipped
// ends with code 1: it did not do all it was asked.
constexpr int exit_done = 0, exit_incomplete = 1, exit_cancelled = 2;

// The source path's box, frame included; the drive letter and its colon
// take the first two columns inside, the editor the rest. A DOS path has
// at most 64 characters behind its drive.
constexpr int source_path_box_width = 68;
constexpr int max_path_length = 64;

// What the start found, given back at the end.
int saved_break_checking = 0;
interrupt_handler saved_ctrl_c = nullptr, saved_ctrl_break = nullptr;
std::string saved_directory;  // of start_drive, from its root: "\" or "\DIR\SUB"

// Set while the source drive's letter is asked for: an unwinding then comes
// from the prompt itself (an abort chosen there) and is passed on.
bool drive_prompt = false;

// Ctrl-C and Ctrl-Break land here and are forgotten.
void ignore_break(REGS*) {}

bool asks_for_usage(int argc, char** argv) {
  if (argc >= 4) return true;
  if (argc != 2 || argv[1][0] == '\0') return false;
  const char c = argv[1][1];
  return c == '?' || c == 'h' || c == 'H';
}

void write_usage() {
  unsigned written = 0;
  _dos_write(1, usage_text.data(), static_cast<unsigned>(usage_text.size()), &written);
}

// A 40-column text mode becomes the 80-column one of the same kind.
void leave_40_columns() {
  REGS r{};
  r.h.ah = 0x0F;
  int86(0x10, &r, &r);
  if (r.h.al > 1) return;
  r.h.ah = 0x00;
  r.h.al = static_cast<std::uint8_t>(r.h.al + 2);
  int86(0x10, &r, &r);
}

int display_colour_set() {
  const DisplayInfo display = win_query_display();
  if (display.display_class == 2 && (display.subtype == 16 || display.subtype == 32)) return 2;
  return display.colour;
}

void neutralise_break() {
  saved_break_checking = getcbrk();
  setcbrk(0);
  saved_ctrl_c = getvect(0x23);
  saved_ctrl_break = getvect(0x1B);
  setvect(0x23, ignore_break);
  setvect(0x1B, ignore_break);
}

void remember_drive_and_directory() {
  unsigned drive = 0;
  _dos_getdrive(&drive);
  start_drive = static_cast<char>('A' + drive - 1);
  char directory[64] = {};
  _dos_getcwd(0, directory);
  saved_directory = std::string("\\") + directory;
}

// Full screen of light shade in the background role; it stays until the end.
void draw_background() {
  Window* background = win_open(1, 1, 80, 25, frame_none, attribute(role_background));
  if (!background) FATAL(fatal_window, module_install);
  for (int row = 1; row <= 25; ++row)
    win_write(background, row, 1, std::string(80, '\xB0'), attribute(role_background));
  win_title(background, " Install Utility Version 1.0 ");
}

// The title stays on the screen; ESC ends the run (code 2).
void welcome() {
  text_box({" Vexel C 2.01 Installation Utility "}, 0, 1, 0);
  const BoxShown notice(text_box({" Copyright (c) Vexel Software.  All rights reserved. "}, 0, 5, 0));
  const BoxShown text(text_box(wrap_paragraph("Welcome to the Vexel C installation program.  This program will copy "
                                              "the files needed to install Vexel C on your system.\n\n"
                                              " Press ENTER to continue, ESC to quit.",
                                              60),
                               0, 9, 60));
  show_status({{"ENTER", "Continue"}, {"ESC", "Cancel"}});
  int key = 0;
  do key = get_key();
  while (key != key_enter && key != key_esc);
  if (key == key_esc) unwind();
}

// Makes `letter` the current drive and has its disk answer; an invalid
// drive, or a disk that is not there (a critical error answered with A),
// unwinds.
void select_drive(char letter) {
  const unsigned wanted = static_cast<unsigned>(letter - 'A' + 1);
  unsigned drives = 0, now = 0;
  _dos_setdrive(wanted, &drives);
  _dos_getdrive(&now);
  if (now != wanted || _dos_chdir(".") != 0) unwind();
}

// The directory on a hard disk the files are in, edited behind the drive
// letter. True when it was changed to; false on ESC.
bool ask_source_path(char letter) {
  show_status({{"ENTER", "Select"}, {"ESC", "Cancel"}});
  show_description(source_path_help);
  destination_drive = 'A';
  for (;;) {
    RecoveryPoint point(module_install, __LINE__);
    try {
      char directory[64] = {};
      _dos_getcwd(0, directory);
      std::string path = std::string("\\") + directory;
      if (path.size() > 1 && path.back() == '\\') path.pop_back();
      const BoxShown box(input_box(source_path_box_width, 0, " Enter the SOURCE Path "));
      win_write(box.box, 1, 1, std::string{letter, ':'}, attribute(role_menu));
      int key = 0;
      do key = edit_line(box.box, 1, 3, path, source_path_box_width - 4, max_path_length);
      while (key != key_enter && key != key_esc);
      if (key == key_esc) {
        point.pop();
        return false;
      }
      if (_dos_chdir((std::string{letter, ':'} + path).c_str()) != 0) unwind();
      point.pop();
      return true;
    } catch (const Unwinding& unwinding) {
      if (!point.reached(unwinding)) throw;
      notify(notice_path_not_found);
    }
  }
}

// Asks for the source drive (and on a hard disk its directory) until one
// is given; false when the user pressed ESC at the drive letter.
bool ask_source() {
  for (;;) {
    show_status({{"ENTER", "Select"}, {"ESC", "Cancel"}});
    char letter = 'A';
    for (;;) {
      RecoveryPoint point(module_install, __LINE__);
      try {
        show_description(source_help);
        drive_prompt = true;
        const bool chosen = letter_prompt(" Enter the SOURCE drive to use:", letter);
        drive_prompt = false;
        if (!chosen) {
          point.pop();
          return false;
        }
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        select_drive(letter);
        point.pop();
        break;
      } catch (const Unwinding& unwinding) {
        if (!point.reached(unwinding)) throw;
        if (drive_prompt) {
          drive_prompt = false;
          unwind();
        }
        notify(notice_invalid_drive);
      }
    }
    if (letter == 'A' || letter == 'B') destination_drive = letter == 'A' ? 'B' : 'A';
    else if (!ask_source_path(letter)) continue;
    source_drive = letter;
    if (win_error() != 0) FATAL(fatal_out_of_memory, module_install);
    return true;
  }
}

// The source question and the main menu, again after each restart, until
// an installation ran to its end (true) or ESC at the source drive (false).
// An abort passes on to the end point.
void run_installation() {
  for (;;) {
    RecoveryPoint restart(module_install, __LINE__);
    try {
      while (ask_source()) {
        if (run_menu(main_menu) == menu_finished) break;
      }
      restart.pop();
      return;
    } catch (const Unwinding& unwinding) {
      if (!restart.reached(unwinding)) throw;
      close_description();
      restart_requested = false;
      if (abort_flag) unwind();
    }
  }
}

// A critical error while the start's drive and directory are put back is
// answered with fail: there is nothing left to ask it on.
void fail_critical_error(REGS* regs) { regs->h.al = 3; }

int orderly_end(int exit_code) {
  win_shutdown();
  const interrupt_handler critical_error = getvect(0x24);
  setvect(0x24, fail_critical_error);
  unsigned drives = 0;
  _dos_setdrive(static_cast<unsigned>(start_drive - 'A' + 1), &drives);
  _dos_chdir(saved_directory.c_str());
  setvect(0x24, critical_error);
  remove_critical_error_handler();
  setvect(0x1B, saved_ctrl_break);
  setvect(0x23, saved_ctrl_c);
  setcbrk(saved_break_checking);
  return exit_code;
}
}  // namespace

int run_installer(int argc, char** argv) {
  connect_questions();
  if (asks_for_usage(argc, argv)) {
    write_usage();
    return exit_done;
  }
  leave_40_columns();
  colour_set = display_colour_set();
  if (argc == 2 && (argv[1][0] != '\0' && (argv[1][1] == 'b' || argv[1][1] == 'B')) && colour_set == 1) colour_set = 2;
  try {
    if (win_init() != 0) FATAL(fatal_window, module_install);
  } catch (const FatalEnd&) {
    win_shutdown();
    return exit_cancelled;
  }
  neutralise_break();
  remember_drive_and_directory();
  RecoveryPoint end_point(module_install, __LINE__);
  try {
    set_initial_values(description_symbols);
    draw_background();
    welcome();
    install_critical_error_handler();
    run_installation();
    end_point.pop();
    return orderly_end(run_complete ? exit_done : exit_incomplete);
  } catch (const Unwinding&) {  // at the end point: ESC on the welcome screen, or an abort
  } catch (const FatalEnd&) {}
  return orderly_end(exit_cancelled);
}
