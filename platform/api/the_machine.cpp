#include "api/the_machine.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/process_end.h"
#include "api/program_dos.h"
#include "base/output_file.h"
#include "dos/half_made_files.h"
#include "ports/real_board.h"
#include "run/run_machine.h"

namespace kitpc {

namespace {
Machine* machine_of_process = nullptr;

void on_program_exit(int status) {
  if (machine_of_process) machine_of_process->finish(status);
}

// A program ended by a signal (a crash, a kill) logs how it ended, leaves
// its last screen where the user sees it and says in one line what ended
// it. The picture is more than async-signal-safe work: should it hang (a
// crash inside the allocator, say), the alarm ends the process.
void on_fatal_signal(int signal_number) {
  half_made_files::remove_all_on_signal();
  if (machine_of_process) machine_of_process->log_end_by_signal(signal_number);
  OutputFile::flush_all_on_signal();
  release_real_board_on_signal();
  char line[160];
  std::size_t at = 0;
  const auto add = [&](const char* text) {
    for (; text && *text && at < sizeof line - 2; ++text) line[at++] = *text;
  };
  char number[4] = {static_cast<char>('0' + signal_number / 10 % 10), static_cast<char>('0' + signal_number % 10)};
  add("kit: ");
  add(program_invocation_short_name);
  add(" ended by signal ");
  add(signal_number >= 10 ? number : number + 1);
  add(" (");
  add(signal_description(signal_number));
  add(")\n");
  line[at] = '\0';
  alarm(8);
  if (machine_of_process) machine_of_process->display().end_by_signal(line);
  (void)!::write(STDERR_FILENO, line, at);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

Machine& the_machine() {
  if (machine_of_process) return *machine_of_process;
  try {
    const char* encoded = std::getenv(options_variable);
    machine_of_process = build_machine(decode_options(encoded ? encoded : "")).release();
    // DOS's side of the machine, with its answers to what its disks cannot do.
    connect_program_dos(*machine_of_process);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit: %s\n", e.what());
    std::fflush(stderr);
    _exit(2);
  }
  hook_process_end(on_program_exit, on_fatal_signal);
  BoardStore::guard_against_shrinking();  // a shrunk board file fails the run with one line
  return *machine_of_process;
}

}  // namespace kitpc
