// A student's own exercises: the source files NAME.cpp of their exercise
// folder (default ~/kit-exercises/), each one program that `kit NAME`
// builds on its own against the kit's headers and library, into the user's
// cache, and runs as it runs the kit's programs. What `kit` knows of one
// stands on a line of its own at its top:
//   // kit: board=leds idle=7F summary="my running light"
// so that no table of the kit is edited for it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"

namespace kitpc {

// The family `kit list` and the chooser show the exercises in; a header's
// family=F puts one in "my exercises: F".
inline constexpr std::string_view own_exercises_family = "my exercises";

// Letters, digits, _ and -, starting with a letter or a digit.
bool is_exercise_name(std::string_view name);

struct Exercise {
  std::string name, summary, family, help;
  std::filesystem::path source;
  std::string source_name;   // the source as a string, for info.source
  std::string started_from;  // the kit's exercise it was copied from, or ""
  ProgramInfo info;          // its views point into the strings above
};

// The exercise of `source` (FOLDER/NAME.cpp) as its `// kit:` line
// describes it; a field the line leaves out has its default (summary: "an
// exercise of your own", board: none, idle bits: none, graphics, console
// and arguments: no). Throws UsageError, one line naming the file and the
// field, for a bad field, and for a file that cannot be read.
std::unique_ptr<Exercise> read_exercise(const std::filesystem::path& source);

// The exercises of a folder by family and name, and a line for each file
// NAME.cpp that is not one (a bad name, a bad header). A folder that is
// not there holds none.
struct ExerciseFolder {
  std::vector<std::unique_ptr<Exercise>> exercises;
  std::vector<std::string> problems;

  const Exercise* find(std::string_view name) const;
  // As lists and choosers show them: each family's heading, then its exercises.
  std::vector<CatalogueLine> lines() const;
};
ExerciseFolder read_exercise_folder(const std::filesystem::path& folder);

// `kit new NAME [--from PROGRAM]`: makes FOLDER/NAME.cpp (and the folder)
// from the template, or from a copy of the kit's exercise PROGRAM (as
// installed in share/kit/exercises/) with a line naming it, or of one of
// the user's own. Never overwrites. Returns the file made; throws
// UsageError for a bad or taken name, an unknown PROGRAM, a file that is
// there already.
std::filesystem::path new_exercise(const std::filesystem::path& folder, std::string_view name, std::string_view from);

// Where the user's exercises are built: $XDG_CACHE_HOME/kit/exercises, or
// ~/.cache/kit/exercises. Throws EnvironmentError.
std::filesystem::path exercise_cache_directory();

// Whether the compiler's messages go to this process's error output as
// they come, or are kept for the caller (the chooser shows a line of them).
enum class CompilerMessages { shown, kept };
struct ExerciseBuild {
  bool built = false;  // false: the source does not compile
  std::filesystem::path program;
  std::string messages;  // when kept
};
// The program of the exercise (info.source, info.name), compiled with the
// compiler and flags the kit was built with, when the source or the kit
// changed since the last build, or never built. Throws EnvironmentError
// when there is no compiler or the cache cannot be written.
ExerciseBuild build_exercise(const ProgramInfo& exercise, CompilerMessages messages);

// The first line of the compiler's messages that says what is wrong.
std::string first_error(const std::string& messages);

}  // namespace kitpc
