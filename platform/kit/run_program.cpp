/*
 * Checks the files of a run, starts the program and tells how it ended, and prints the list of
 * programs. The checks open nothing, so a refused run leaves existing files as they were. A script
 * is then copied into memory and its path in the configuration replaced, which has to happen after
 * the check and before the program starts. The configuration travels to the program in an
 * environment variable, and the program either replaces this process or runs as a child whose end
 * is turned into one exit code.
 */
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "catalogue/catalogue.h"
#include "kit/chooser.h"
#include "kit/exercises.h"
#include "kit/kit_commands.h"
#include "ports/board_choice.h"
#include "ports/board_store.h"
#include "trace/signal_trace.h"

namespace kitpc {

namespace {
struct NamedFile {
  std::string what;  // as messages name it: "--log", "the script"
  std::string path;
};

// Where a file is, to tell two names of one file apart from two files: its
// device and inode when it exists, else its absolute name.
struct FileIdentity {
  bool exists = false;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;

  // Existing files count as the same only when they are regular, so --log /dev/null and --screen
  // /dev/null may go together. A file that exists and one that does not are never the same.
  bool same_as(const FileIdentity& other) const {
    if (exists && other.exists) return regular && other.regular && device == other.device && inode == other.inode;
    return !exists && !other.exists && name == other.name;
  }
};

FileIdentity identify(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  // stat follows symbolic links, so a link and its target get the same identity.
  if (stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = st.st_dev;
    id.inode = st.st_ino;
  } else {
    std::error_code ec;
    // Links in the part of the path that exists are resolved and the rest is tidied, so x.log and
    // ./x.log compare equal before either is made.
    id.name = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec).string();
  }
  return id;
}

void check_writable(const NamedFile& out) {
  const std::string shown = printable(out.path);
  struct stat st {};
  if (stat(out.path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw UsageError(out.what + ": " + shown + " is a directory");
    if (access(out.path.c_str(), W_OK) != 0)
      throw UsageError(out.what + ": cannot write " + shown + ": " + std::strerror(errno));
    return;
  }
  // Only a missing file may go on to the test of its directory; other errors, such as a path that
  // leads through a plain file, are reported as they are.
  if (errno != ENOENT) throw UsageError(out.what + ": cannot write " + shown + ": " + std::strerror(errno));
  std::filesystem::path dir = std::filesystem::path(out.path).parent_path();
  // A bare name such as out.log has no parent path and belongs to the current directory.
  if (dir.empty()) dir = ".";
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw UsageError(out.what + ": cannot write " + shown + ": no directory " + printable(dir.string()));
  // Making a file needs write permission to add the entry and search permission to reach it.
  if (access(dir.c_str(), W_OK | X_OK) != 0)
    throw UsageError(out.what + ": cannot write " + shown + ": " + std::strerror(errno));
}
}  // namespace

void check_run_files(const Config& config, const std::filesystem::path& program,
                     const std::vector<std::string>& snap_files, const std::filesystem::path& source) {
  std::vector<NamedFile> inputs, outputs;
  if (!config.script.empty()) inputs.push_back({"the script", config.script});
  if (!program.empty()) inputs.push_back({"the program", program.string()});
  if (!source.empty()) inputs.push_back({"the exercise's source", source.string()});
  const std::pair<const char*, const std::string*> options[] = {
      {"--log", &config.log},     {"--trace", &config.trace},   {"--screen", &config.screen},
      {"--attrs", &config.attrs}, {"--record", &config.record}, {"--movie", &config.movie}};
  for (const auto& [option, path] : options)
    if (!path->empty()) outputs.push_back({option, *path});
  // A trace brings a second output whose name is derived from the first, so it has to pass the
  // same tests.
  if (!config.trace.empty()) outputs.push_back({"the trace's save file", save_file_path(config.trace)});
  for (const std::string& snap : snap_files) outputs.push_back({"the script's snap", snap});
  if (outputs.empty()) return;

  std::optional<std::string> board_file;
  // Only the simulated board has a file to protect; without a name it is the default one.
  if (const std::optional<BoardChoice> board = parse_board_choice(config.board);
      board && board->kind == BoardChoice::Kind::sim)
    board_file = board->where.empty() ? BoardStore::default_path() : board->where;
  std::vector<FileIdentity> input_ids, output_ids;
  for (const NamedFile& in : inputs) input_ids.push_back(identify(in.path));
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    check_writable(outputs[i]);
    if (board_file && BoardStore::same_file(outputs[i].path, *board_file))
      throw UsageError(outputs[i].what + ": " + printable(outputs[i].path) + " is the board file");
    // Added in step with i, so output_ids[i] belongs to outputs[i] and the earlier ones are ready
    // for the pair test below.
    output_ids.push_back(identify(outputs[i].path));
    for (std::size_t j = 0; j < inputs.size(); ++j)
      if (output_ids[i].same_as(input_ids[j]))
        throw UsageError(outputs[i].what + ": " + printable(outputs[i].path) + " is " + inputs[j].what);
    for (std::size_t j = 0; j < i; ++j) {
      // Each option is entered at most once, so equal labels can only be two snaps.
      const bool both_snaps = outputs[i].what == outputs[j].what;  // snaps may overwrite each other
      if (!both_snaps && output_ids[i].same_as(output_ids[j]))
        throw UsageError(outputs[j].what + " and " + outputs[i].what + " are the same file " +
                         printable(outputs[i].path));
    }
  }
}

void hand_over_script(Config& config, const std::string& text) {
  // A sealed copy in memory: the program reads what was checked, whatever
  // happens to the file meanwhile.
  const int fd = memfd_create("kit-script", MFD_ALLOW_SEALING);
  if (fd < 0) throw UsageError(std::string("cannot keep the script: ") + std::strerror(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written counts as a failure too, or the loop would never end.
    if (n <= 0) throw UsageError(std::string("cannot keep the script: ") + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
  // Sealing comes after the writing, which it would block. The last seal stops the others from
  // being changed.
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  config.script = "/dev/fd/" + std::to_string(fd);
}

int run_program(const std::filesystem::path& program, const ProgramInfo& info, const Config& config,
                const std::vector<std::string>& args, bool replace) {
  std::vector<std::string> arg_strings;
  arg_strings.push_back(program.filename().string());
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken once arg_strings is complete; adding to it afterwards could move the
  // strings and leave argv dangling.
  for (std::string& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The program learns what it was written for from its catalogue entry
  // (or its exercise's header).
  Config run_config = config;
  run_config.profile = ProgramProfile{info.module, info.console_window, info.idle_low};
  // Drives given by the user take the place of the whole demo machine, which is then not set up.
  if (info.demo_options && config.drives.empty()) {
    try {
      for (const auto& [name, value] : info.demo_options()) apply_option(run_config, name, value);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kit: cannot set up the demo machine of %s: %s\n", program.filename().c_str(), e.what());
      if (replace) _exit(2);
      return 2;
    }
  }
  const std::string options = encode_options(run_config);

  auto start = [&] {
    setenv(options_variable, options.c_str(), 1);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "kit: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    // _exit keeps a forked child from running the parent's exit handlers and from writing out its
    // buffered output a second time.
    _exit(2);
  };
  if (replace) start();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "kit: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 2;
  }
  if (child == 0) start();
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child that did not exit was ended by a signal: signal 9 gives 137.
  return 128 + WTERMSIG(status);
}

std::string how_it_ended(std::string_view name, int code) {
  std::string out(name);
  // 124 and 130 are tested first, as 130 would otherwise read as signal 2. Further on, 137 becomes
  // signal 9, while 128 itself is a plain exit code.
  if (code == 124) return out + " was stopped";
  if (code == 130) return out + " was interrupted (Ctrl-C)";
  if (code > 128 && code < 128 + NSIG) {
    const char* what = strsignal(code - 128);
    return out + " was ended by signal " + std::to_string(code - 128) + (what ? std::string(" (") + what + ")" : "");
  }
  return out + " ended with exit code " + std::to_string(code);
}

int list_programs(const std::filesystem::path& bin_dir, const std::filesystem::path& exercise_folder) {
  bool first = true;
  const ExerciseFolder exercises = read_exercise_folder(exercise_folder);
  for (const CatalogueLine& line : chooser_lines(bin_dir, exercises)) {
    if (!line.program) {
      std::printf("%s%.*s:\n", first ? "" : "\n", static_cast<int>(line.family.size()), line.family.data());
      first = false;
      continue;
    }
    const ProgramInfo& p = *line.program;
    const std::string module = p.module ? std::string(module_name(*p.module)) : "no board";
    const std::string idle = p.idle_low ? "idle " + std::string(idle_setting(p)) : "";
    std::printf("  %-12.*s %-8s %-7s %.*s\n", static_cast<int>(p.name.size()), p.name.data(), module.c_str(),
                idle.c_str(), static_cast<int>(p.summary.size()), p.summary.data());
  }
  // Flushed so that the problems on standard error follow the list when both go to the same
  // terminal.
  std::fflush(stdout);
  for (const std::string& problem : exercises.problems) std::fprintf(stderr, "kit: %s\n", problem.c_str());
  return 0;
}

}  // namespace kitpc
