/*
 * Turns single C++ source files into catalogue entries and compiled programs. The folder scan
 * checks each name, then has the file's first lines parsed into an Exercise, whose info is later
 * handed to the build by itself. A copy made from one of the kit's programs starts with the two
 * marks that the parser looks for, so writer and parser must change together. A build compiles
 * into a temporary in the user's cache, renames it into place and then records a stamp that lets
 * the next build be skipped. Bad input throws UsageError, which the scan turns into a problem line
 * so that one bad file does not hide the rest.
 */
#include "kit/exercises.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/data_directory.h"
#include "base/errors.h"
#include "base/printable.h"

namespace kitpc {

namespace fs = std::filesystem;

namespace {

// The kit's own commands, which no exercise may be named after.
constexpr std::array<std::string_view, 5> kit_commands = {"board", "disk", "list", "new", "run"};

constexpr std::string_view header_mark = "// kit:";
constexpr std::string_view started_mark = "// started from the kit's exercise ";
// The header is looked for among the first lines only, where `kit new` puts it.
constexpr int header_lines = 20;

// The inverse of the unescaping in read_header: a"b is written as "a\"b". Control characters pass
// through as they are, so the text must already be one printable line or the copy's header will
// not be read back.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The header line `kit new` writes for a copy of a kit's program.
std::string header_for(const ProgramInfo& p) {
  // Each key and value written here must be one that read_header accepts. Fields left out are
  // those whose default says the same, so a plain program gives just board=none and its summary.
  std::string line = std::string(header_mark) + " board=" + (p.module ? std::string(module_name(*p.module)) : "none");
  if (p.idle_low) line += " idle=" + std::string(idle_setting(p));
  if (p.graphics) line += " graphics=yes";
  if (p.console_window) line += " console=yes";
  if (p.takes_arguments) line += " arguments=yes";
  return line + " summary=" + quoted(p.summary) + "\n";
}

bool parse_yes_no(std::string_view value, const std::string& where) {
  if (value == "yes") return true;
  if (value == "no") return false;
  throw UsageError(where + ": expected yes or no, not " + printable(value));
}

// Takes the fields of a `// kit:` line (what follows the mark) into the exercise.
void read_header(std::string_view fields, Exercise& e, const std::string& at) {
  // Keys met so far on this line: a repeated field is an error, instead of the last one quietly
  // winning.
  std::vector<std::string> seen;
  std::size_t i = 0;
  // Each pass takes one field and leaves i just behind it. With board=leds summary="a b" the first
  // pass gives board and leds and stops at the blank; the second gives summary and a b, past the
  // closing quote.
  while (true) {
    while (i < fields.size() && (fields[i] == ' ' || fields[i] == '\t' || fields[i] == '\r')) ++i;
    if (i >= fields.size()) break;
    const std::size_t start = i;
    while (i < fields.size() && fields[i] != '=' && fields[i] != ' ' && fields[i] != '\t') ++i;
    const std::string key(fields.substr(start, i - start));
    // The = must touch its key: "board = leds" stops here with the key board. An empty key, as in
    // "=x", gets through and is refused below as unknown.
    if (i >= fields.size() || fields[i] != '=') throw UsageError(at + ": expected field=value, not " + printable(key));
    ++i;
    std::string value;
    if (i < fields.size() && fields[i] == '"') {
      bool closed = false;
      for (++i; i < fields.size(); ++i) {
        // A backslash takes the next character as it is, whichever it is. One that ends the line
        // has nothing to take, is kept as text, and the quote is then reported as not closed.
        if (fields[i] == '\\' && i + 1 < fields.size()) {
          value += fields[++i];
        } else if (fields[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          value += fields[i];
        }
      }
      if (!closed) throw UsageError(at + ": field " + printable(key) + ": the quote is not closed");
    } else {
      // An unquoted value ends at a blank or a carriage return, so a source with CRLF line ends
      // gives leds and not leds plus a stray character. It may be empty, which the checks below
      // have to judge.
      const std::size_t value_start = i;
      while (i < fields.size() && fields[i] != ' ' && fields[i] != '\t' && fields[i] != '\r') ++i;
      value = std::string(fields.substr(value_start, i - value_start));
    }
    // Holds the key as it was typed, not made printable. Messages built on it concern known fields
    // only, since an unknown key has thrown before it could be seen twice; the unknown field
    // message uses printable(key) instead.
    const std::string where = at + ": field " + key;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) throw UsageError(where + " is given twice");
    seen.push_back(key);
    if (key == "summary" || key == "family") {
      // The bytes are compared as unsigned, so those of a UTF-8 accented letter count as above
      // 0x7E and are refused, as is an empty value.
      if (value.empty() ||
          std::any_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c > 0x7E; }))
        throw UsageError(where + ": expected a line of printable text, not " + printable(value));
      (key == "summary" ? e.summary : e.family) = value;
    } else if (key == "board") {
      if (value == "none") {
        e.info.module.reset();
      } else if (const std::optional<Module> m = module_from_name(value)) {
        e.info.module = m;
      } else {
        throw UsageError(where + ": expected leds, stepper, dc, clock, gate, lift or none, not " + printable(value));
      }
    } else if (key == "idle") {
      // Only the low three bits of the written value are kept: 0x7F & 0x07 is 0x07, and 0x7E &
      // 0x07 is 0x06.
      if (value == "7F" || value == "7f") e.info.idle_low = 0x07;
      else if (value == "7E" || value == "7e") e.info.idle_low = 0x06;
      else throw UsageError(where + ": expected 7F or 7E, not " + printable(value));
    } else if (key == "graphics") {
      e.info.graphics = parse_yes_no(value, where);
    } else if (key == "console") {
      e.info.console_window = parse_yes_no(value, where);
    } else if (key == "arguments") {
      e.info.takes_arguments = parse_yes_no(value, where);
    } else {
      throw UsageError(at + ": unknown field " + printable(key) +
                       " (the fields are summary, family, board, idle, graphics, console and arguments)");
    }
  }
}

std::string shown_path(const fs::path& path) { return printable(path.string()); }

// The modification time of a file in nanoseconds, and its size; zeros for a file that is not there.
std::string file_stamp(const fs::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return "0 0";
  // Seconds and nanoseconds become one number, so 2 s and 5 ns give 2000000005. Two saves within
  // one second can then still be told apart where the file system records it.
  return std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec) + " " +
         std::to_string(static_cast<long long>(st.st_size));
}

// A file that cannot be opened reads as empty. build_exercise counts on this: a missing stamp file
// never equals a stamp, which is never empty.
std::string read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes `text` to `file` by way of a temporary beside it, so that a reader
// sees the old file or the new one.
void write_replacing(const fs::path& file, const std::string& text) {
  // It must lie in the same directory, because a rename replaces a file in one step only within
  // one file system.
  const fs::path temporary = file.string() + ".new";
  {
    // The inner block closes the stream before the rename, and the flush brings out a write error,
    // such as a full disk, while the old file is still in place.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw EnvironmentError("cannot write " + shown_path(temporary) + ": " + std::strerror(errno));
  }
  std::error_code error;
  fs::rename(temporary, file, error);
  if (error) throw EnvironmentError("cannot write " + shown_path(file) + ": " + error.message());
}

// The compiler's command line for the exercise, as the kit was built: its
// words, the source named as it stands in its folder (where the compiler
// runs, so that its messages name the file as the student knows it).
std::vector<std::string> compile_command(const fs::path& source, const fs::path& output) {
  // The source is given by its bare file name, so these words work only when run from its folder,
  // as run_compiler does.
  const fs::path prefix = kit_prefix();
  const fs::path lib = prefix / "lib";
  std::vector<std::string> words = {KIT_EXERCISE_COMPILER};
  std::istringstream flags(KIT_EXERCISE_FLAGS);
  for (std::string flag; flags >> flag;) words.push_back(flag);
  // The order matters to the linker: it takes from an archive what earlier words still need, so
  // the source comes before the archives and the shared library comes last. The rpath lets the
  // finished program find that library at run time without any setting in the environment.
  for (const std::string& w : std::vector<std::string>{
           "-Wall", "-I", (prefix / "include" / "kit").string(), "-o", output.string(), source.filename().string(),
           (lib / "libkitboard.a").string(), (lib / "libkitpanels.a").string(), "-L", lib.string(), "-Xlinker",
           "-rpath", "-Xlinker", lib.string(), "-lkitpc"})
    words.push_back(w);
  return words;
}

// Runs the compiler in the source's folder; its messages go to this
// process's error output, or into `kept`. Returns whether it succeeded.
bool run_compiler(const std::vector<std::string>& words, const fs::path& folder, std::string* kept) {
  // Close-on-exec keeps the pipe's own descriptors out of the compiler; the copies made by dup2 in
  // the child do not carry the flag and stay open.
  int pipe_fds[2] = {-1, -1};
  if (kept && pipe2(pipe_fds, O_CLOEXEC) != 0)
    throw EnvironmentError(std::string("cannot run the compiler: ") + std::strerror(errno));
  // execv wants writable strings, so the words are copied. argv points into args, which must not
  // change from here on.
  std::vector<std::string> args = words;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Text still buffered would be copied by fork and could be printed twice.
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) throw EnvironmentError(std::string("cannot run the compiler: ") + std::strerror(errno));
  if (child == 0) {
    if (kept) {
      dup2(pipe_fds[1], STDOUT_FILENO);
      dup2(pipe_fds[1], STDERR_FILENO);
    } else {
      dup2(STDERR_FILENO, STDOUT_FILENO);  // all the compiler says is about the build
    }
    // Comes after the redirection, so that this message and the one below also reach `kept`. The
    // child leaves by _exit, which skips the parent's exit handlers and its inherited buffers.
    if (chdir(folder.c_str()) != 0) {
      std::fprintf(stderr, "kit: cannot enter %s: %s\n", folder.c_str(), std::strerror(errno));
      _exit(127);
    }
    execv(argv[0], argv.data());
    std::fprintf(stderr, "kit: cannot run the compiler %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  if (kept) {
    // While the parent holds a write end of its own, read never reports the end and the loop below
    // would hang.
    close(pipe_fds[1]);
    char buffer[4096];
    // The pipe is emptied before the wait: a compiler with more to say than the pipe holds would
    // block, and waiting for it first would never end.
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      kept->append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  // A compiler ended by a signal counts as failed, as does the child's code 127.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// The name becomes a file name in the exercise folder and in the cache. With no slash or dot it
// stays inside them and cannot clash with the cache's NAME.built or its temporaries, which contain
// dots. a-1 passes; -a, a.b and an empty name do not.
bool is_exercise_name(std::string_view name) {
  if (name.empty() || !std::isalnum(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// The Exercise lives on the heap and is passed by pointer because its info views its own strings:
// moving the object could move a short string's characters and leave the views dangling.
std::unique_ptr<Exercise> read_exercise(const fs::path& source) {
  auto e = std::make_unique<Exercise>();
  e->source = source;
  e->source_name = source.string();
  e->name = source.stem().string();
  std::ifstream in(source);
  if (!in) throw UsageError("cannot read " + shown_path(source) + ": " + std::strerror(errno));
  std::string line;
  bool header_seen = false;
  for (int number = 1; number <= header_lines && std::getline(in, line); ++number) {
    const std::size_t first = line.find_first_not_of(" \t");
    const std::string_view text =
        first == std::string::npos ? std::string_view() : std::string_view(line).substr(first);
    // Only the first header counts; later ones are ignored. Leading blanks are allowed, and the
    // line number goes into the error message, as in NAME.cpp:3.
    if (!header_seen && text.starts_with(header_mark)) {
      header_seen = true;
      read_header(text.substr(header_mark.size()), *e, shown_path(source) + ":" + std::to_string(number));
    } else if (e->started_from.empty() && text.starts_with(started_mark)) {
      e->started_from = std::string(text.substr(started_mark.size()));
    }
  }
  if (in.bad()) throw UsageError("cannot read " + shown_path(source) + ": " + std::strerror(errno));
  if (e->summary.empty()) e->summary = "an exercise of your own";
  // The prefix keeps these families apart from the kit's own: family=F is shown as "my exercises:
  // F".
  e->family =
      e->family.empty() ? std::string(own_exercises_family) : std::string(own_exercises_family) + ": " + e->family;
  e->help = "An exercise of your own, " + e->source.string() + ".";
  if (!e->started_from.empty()) e->help += "\nIt started as a copy of the kit's exercise " + e->started_from + ".";
  e->help += "\nkit " + e->name +
             " builds it when it changed and runs it; what kit knows of it is on its\n"
             "line // kit: (summary, family, board, idle, graphics, console, arguments).";
  // The views are set last, once the strings have their final values; changing one of those
  // strings afterwards would leave its view stale.
  e->info.name = e->name;
  e->info.family = e->family;
  e->info.summary = e->summary;
  e->info.help = e->help;
  e->info.source = e->source_name;
  return e;
}

const Exercise* ExerciseFolder::find(std::string_view name) const {
  for (const auto& e : exercises)
    if (e->name == name) return e.get();
  return nullptr;
}

// Relies on the exercises being sorted by family, since a heading, a line with a null program, is
// added whenever the family changes. Families A, A, B give five lines: A, two exercises, B, one
// exercise. The pointers hold only as long as the exercises do.
std::vector<CatalogueLine> ExerciseFolder::lines() const {
  std::vector<CatalogueLine> out;
  std::string_view family;
  for (const auto& e : exercises) {
    if (out.empty() || e->info.family != family) out.push_back({e->info.family, nullptr});
    family = e->info.family;
    out.push_back({e->info.family, &e->info});
  }
  return out;
}

ExerciseFolder read_exercise_folder(const fs::path& folder) {
  ExerciseFolder found;
  std::error_code error;
  std::vector<fs::path> sources;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    std::error_code kind_error;
    if (path.extension() != ".cpp" || !it->is_regular_file(kind_error)) continue;
    sources.push_back(path);
  }
  // Sources found before a read error are still used. An empty path or a missing folder is simply
  // a folder without exercises.
  if (error && !folder.empty() && error != std::errc::no_such_file_or_directory)
    found.problems.push_back("cannot read the exercise folder " + shown_path(folder) + ": " + error.message());
  // Directory order is arbitrary. Sorting by path gives name order, which the stable sort by
  // family below preserves within each family.
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    const std::string name = source.stem().string();
    if (!is_exercise_name(name)) {
      found.problems.push_back(shown_path(source) +
                               ": not an exercise's name (letters, digits, _ and -, "
                               "starting with a letter or a digit)");
      continue;
    }
    if (find_program(name) || std::find(kit_commands.begin(), kit_commands.end(), name) != kit_commands.end()) {
      found.problems.push_back(shown_path(source) + ": " + name + " is the name of one of the kit's own; rename it");
      continue;
    }
    try {
      found.exercises.push_back(read_exercise(source));
    } catch (const UsageError& e) {
      found.problems.push_back(e.what());
    }
  }
  std::stable_sort(found.exercises.begin(), found.exercises.end(),
                   [](const auto& a, const auto& b) { return a->family < b->family; });
  return found;
}

// The whole text is in hand before the folder or file is made, so a bad name or an unknown --from
// leaves nothing behind. The kit's programs are looked up before the user's own.
fs::path new_exercise(const fs::path& folder, std::string_view name, std::string_view from) {
  const std::string shown_name = printable(name);
  if (!is_exercise_name(name))
    throw UsageError("not a name for an exercise: " + shown_name +
                     " (letters, digits, _ and -, starting with a letter or a digit)");
  if (find_program(name) || std::find(kit_commands.begin(), kit_commands.end(), name) != kit_commands.end())
    throw UsageError(shown_name + " is the name of one of the kit's own; choose another");
  const fs::path file = folder / (std::string(name) + ".cpp");
  std::string text;
  if (from.empty()) {
    const fs::path model = kit_share_directory() / "exercise-template.cpp";
    std::error_code error;
    if (!fs::is_regular_file(model, error))
      throw UsageError("no template for a new exercise: " + shown_path(model) + " is not there");
    text = read_whole(model);
  } else if (const ProgramInfo* program = find_program(from)) {
    const fs::path original = kit_share_directory() / "exercises" / (std::string(from) + ".cpp");
    std::error_code error;
    if (!fs::is_regular_file(original, error))
      throw UsageError("--from: " + printable(from) + " is not an exercise to start from (its source is not in " +
                       shown_path(original.parent_path()) + ")");
    // The new header goes on the first line, so it wins over any header in the original, and both
    // marks fall within the lines that read_exercise searches.
    text = header_for(*program) + std::string(started_mark) + std::string(from) + "\n" + read_whole(original);
  } else if (fs::path own = folder / (std::string(from) + ".cpp"); is_exercise_name(from) && fs::is_regular_file(own)) {
    // Copied as it is, with its header and its line on where it started, so a copy of a copy still
    // names the kit's exercise.
    text = read_whole(own);
  } else {
    throw UsageError("--from: no exercise named " + printable(from) +
                     " (the kit's are in kit list; or one of your own in " + shown_path(folder) + ")");
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw UsageError("cannot make the exercise folder " + shown_path(folder) + ": " + error.message());
  // O_EXCL makes the check and the creation one step, so a file that appears in the meantime is
  // not overwritten.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) throw UsageError(shown_path(file) + " is there already (kit " + shown_name + " runs it)");
    throw UsageError("cannot make " + shown_path(file) + ": " + std::strerror(errno));
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is saved first, since close and unlink may change errno. Removing the partial
      // file leaves the name free for another try.
      const std::string why = std::strerror(errno);
      close(fd);
      unlink(file.c_str());
      throw UsageError("cannot write " + shown_path(file) + ": " + why);
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) throw UsageError("cannot write " + shown_path(file) + ": " + std::strerror(errno));
  return file;
}

fs::path exercise_cache_directory() {
  fs::path base;
  // A relative path is passed over as if unset. XDG_CACHE_HOME=/c gives /c/kit/exercises; without
  // it HOME=/h gives /h/.cache/kit/exercises.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') base = fs::path(home) / ".cache";
  else throw EnvironmentError("no cache for the exercises: neither XDG_CACHE_HOME nor HOME is set");
  const fs::path kit = base / "kit", dir = kit / "exercises";
  std::error_code error;
  // Directories above kit get ordinary permissions. Only a kit directory made here is narrowed to
  // its owner; one already there keeps its mode.
  fs::create_directories(base, error);
  // The user's own, as the kit data directory is.
  if (!error && fs::create_directory(kit, error)) fs::permissions(kit, fs::perms::owner_all, error);
  if (!error) fs::create_directory(dir, error);
  if (error || !fs::is_directory(dir))
    throw EnvironmentError("cannot make the cache for the exercises " + shown_path(dir) + ": " +
                           (error ? error.message() : std::string("not a directory")));
  return dir;
}

ExerciseBuild build_exercise(const ProgramInfo& exercise, CompilerMessages messages) {
  const fs::path source(exercise.source);
  const fs::path dir = exercise_cache_directory();
  ExerciseBuild build;
  build.program = dir / std::string(exercise.name);
  const fs::path stamp_file = dir / (std::string(exercise.name) + ".built");
  // What the program was built from: the source, the kit's library, archives
  // and headers, and the command; a program whose record differs is built again.
  const fs::path temporary = dir / ("." + std::string(exercise.name) + ".building." + std::to_string(getpid()));
  const std::vector<std::string> command = compile_command(source, temporary);
  // The stamp is taken before compiling, so a source edited while the compiler runs differs from
  // it and is built again next time.
  std::string stamp = "source " + source.string() + " " + file_stamp(source) + "\n";
  const fs::path prefix = kit_prefix();
  for (const fs::path& part :
       {prefix / "lib" / "libkitpc.so", prefix / "lib" / "libkitboard.a", prefix / "lib" / "libkitpanels.a"})
    stamp += "kit " + part.string() + " " + file_stamp(part) + "\n";
  std::error_code error;
  std::vector<fs::path> headers;
  for (fs::directory_iterator it(prefix / "include" / "kit", error), end; !error && it != end; it.increment(error))
    headers.push_back(it->path());
  std::sort(headers.begin(), headers.end());
  for (const fs::path& header : headers) stamp += "kit " + header.string() + " " + file_stamp(header) + "\n";
  stamp += "command";
  // The temporary's name holds the process id; written as it is, it would make each process see a
  // new command and build again.
  for (std::size_t i = 0; i < command.size(); ++i)
    stamp += " " + (command[i] == temporary.string() ? std::string("OUTPUT") : command[i]);
  stamp += "\n";
  // Both must hold, so deleting the program from the cache is enough to force a build. No messages
  // are given on this path, even when they are to be kept.
  if (fs::exists(build.program, error) && read_whole(stamp_file) == stamp) {
    build.built = true;
    return build;
  }
  // Checked before the build so that a missing compiler throws, while built = false is left to
  // mean that the source does not compile.
  if (access(command[0].c_str(), X_OK) != 0)
    throw EnvironmentError("cannot build " + std::string(exercise.name) + ": no compiler " + printable(command[0]) +
                           " (the kit was built with it: install g++)");
  // A source given by a bare file name has an empty parent path, which chdir would refuse.
  const bool compiled = run_compiler(command, source.parent_path().empty() ? fs::path(".") : source.parent_path(),
                                     messages == CompilerMessages::kept ? &build.messages : nullptr);
  if (!compiled) {
    // The earlier program and its stamp stay as they were; that stamp describes the old source, so
    // the next call compiles again.
    fs::remove(temporary, error);
    return build;
  }
  fs::rename(temporary, build.program, error);
  if (error) {
    fs::remove(temporary, error);
    throw EnvironmentError("cannot keep the program " + shown_path(build.program) + ": " + error.message());
  }
  // The stamp follows the program. If the run ends between the two, the old stamp does not match
  // and only costs another build; the other order could pass off an old program as current.
  write_replacing(stamp_file, stamp);
  build.built = true;
  return build;
}

// Falls back to the first line that is neither empty nor indented, which passes over quoted source
// lines, and to an empty string when there is none. "In function main:" followed by "a.cpp:3:5:
// error: ..." gives the second line.
std::string first_error(const std::string& messages) {
  std::istringstream in(messages);
  std::string first;
  for (std::string line; std::getline(in, line);) {
    if (line.find("error") != std::string::npos) return line;
    if (first.empty() && !line.empty() && line[0] != ' ') first = line;
  }
  return first;
}

}  // namespace kitpc
