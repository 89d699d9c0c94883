// Module COPY: the installation run. It walks every file of every
// distribution disk and lets each destination of the plan act on it with
// the steps of its first matching file rule; the pseudo-files "BEFORE" and
// "AFTER" open and close the run. Copies gather in a batch of up to 40
// files in far memory before anything is written, so that one floppy drive
// can be source and destination with few disk changes; a file larger than
// the free memory goes in pieces. A destination file only ever gets its
// final name once it is complete: until then it is the ".$$$" file beside
// it, which goes away when the file is skipped or the run abandoned.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "description.h"
#include "io.h"

// Runs the plan (an array ended by an entry of kind `end`) to its end.
// Abandoned by an unwinding (restart, abort), it resets the run state and
// passes the unwinding on; the symbols keep their values.
void run_plan(const PlanEntry* plan);

// The run state back to the start of a run: no active destination, the
// first source disk, every done flag cleared, the batch emptied, the
// progress window closed, a partial ".$$$" file removed.
void reset_run_state();

// A DOS name in the 12-character form the file rules compare: the name
// padded with blanks to 8, a dot, the extension padded to 3.
std::string padded_name(std::string_view name);

// The name a destination file has until it is complete: the file part's
// extension (or its end) replaced by ".$$$".
std::string temporary_name(std::string_view destination);

// The source files of the current drive's current directory and of every
// directory below it (at most 10 directories in all), one at a time, with
// its own directory search so that the checks' searches between two calls
// do not disturb it: "BEFORE", the padded names (the deepest directory
// first, the start directory last; source_file_path is set to each file's
// full path), "AFTER", then from the start again. No name (nullopt) when
// there are more than 10 directories.
class SourceIterator {
 public:
  std::optional<std::string> next();
  void reset() { state_ = State::before; }

 private:
  enum class State { before, list, search, next_directory, after };
  bool list_directories();
  State state_ = State::before;
  static constexpr int max_directories = 10;
  std::string directories_[max_directories];
  int count_ = 0, index_ = 0;
  bool searching_ = false;
  find_t search_{};
};

// The copy engine: reads the source into the batch (writing the batch when
// it is full or memory runs out), and writes every file of the batch.
void copy_file(std::string_view source, std::string_view destination);
void flush_batch();
