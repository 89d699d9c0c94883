// Module COPY: the installation run, its disk prompts, the steps of the
// file rules, the copy engine and the progress window.
#include "copy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "dos.h"
#include "questions.h"
#include "fileio.h"
#include "getkey.h"
#include "pc.h"
#include "screen.h"
#include "symstr.h"
#include "verdir.h"
#include "window/window.h"

namespace {

// DOS moves at most this much in one read or write of the installer.
constexpr unsigned transfer_piece = 31744;
// The batch holds this many files (or pieces of one) before it is written.
constexpr int batch_size = 40;
// What is left of the far heap when a file does not fit in it whole.
constexpr unsigned long far_heap_margin = 80;

// A far heap block, freed when its owner is done with it.
class FarBlock {
 public:
  FarBlock() = default;
  explicit FarBlock(unsigned long bytes) : bytes_(bytes) {
    if (bytes > 0) block_ = static_cast<unsigned char*>(farmalloc(bytes));
  }
  ~FarBlock() { farfree(block_); }
  FarBlock(const FarBlock&) = delete;
  FarBlock& operator=(const FarBlock&) = delete;
  FarBlock(FarBlock&& other) noexcept : block_(other.block_), bytes_(other.bytes_) { other.block_ = nullptr; }
  FarBlock& operator=(FarBlock&& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  // Whether the block that was asked for is there (a block of 0 bytes is).
  bool allocated() const { return block_ || bytes_ == 0; }
  unsigned char* data() const { return block_; }

 private:
  unsigned char* block_ = nullptr;
  unsigned long bytes_ = 0;
};

// One file, or one piece of a file larger than the free memory.
struct BatchEntry {
  std::string destination;
  FileStamp stamp;
  unsigned long count = 0;
  FarBlock buffer;
  unsigned long offset = 0;  // where the piece goes in the destination file
  bool create = true;        // the piece starts the file
  bool complete = true;      // the piece ends the file
};

struct Batch {
  std::array<BatchEntry, batch_size> entries;
  int count = 0;
  void clear() {
    for (BatchEntry& e : entries) e = BatchEntry{};
    count = 0;
  }
};

// The run state. The batch lives as long as the machine whose memory its
// blocks are (it is never destroyed at the program's exit).
Batch& batch = *new Batch;
int current_disk = 0, prepared_disk = -1;
bool before_done = false;
const PlanEntry* active_entry = nullptr;
SourceIterator iterator;
bool callbacks_installed = false;

// The empty-disk checks of work disks, once the disk has a file: the
// file-exists check on that file's path, kept for the rest of the program run.
// Until the run writes to the disk again, a blank disk is taken for it as
// well: after a restart the user may start again on a fresh disk.
struct RecognisedDisk {
  const Check* check = nullptr;
  std::string path;
  SymNode node{};
  bool written_in_this_run = false;
};
std::array<RecognisedDisk, 8> recognised_disks;

RecognisedDisk* recognised(const Check* identity) {
  for (RecognisedDisk& r : recognised_disks)
    if (r.check == identity) return &r;
  return nullptr;
}

// The progress window on rows 14 to 24, and the blocks of names in it.
class Progress {
 public:
  void names(bool reading, std::string_view name);
  void message(std::string_view text);
  void close();
  void reset() {
    close();
    column_ = 5;
    last_ = Kind::none;
  }

 private:
  enum class Kind { reading, writing, none };
  void put(std::string_view text);
  void open();
  Window* window_ = nullptr;
  std::vector<std::string> lines_;
  int column_ = 5;
  Kind last_ = Kind::none;
};

Progress progress;

void Progress::open() {
  if (window_) return;
  window_ = win_open(1, 14, 80, 24, frame_single, attribute(role_menu));
  if (!window_) FATAL(fatal_window, module_copy);
  lines_.assign(1, "");
  show_status({{"ESC", "Cancel"}});
}

void Progress::close() {
  if (!window_) return;
  win_close(window_);
  window_ = nullptr;
  lines_.clear();
}

// Writes text with its line breaks; the window scrolls up when it is full.
void Progress::put(std::string_view text) {
  open();
  const int height = win_height(window_), width = win_width(window_);
  // Only the row written on and those after it change, unless the window scrolled.
  std::size_t first_changed = lines_.size() - 1;
  for (const char c : text) {
    if (c != '\n') {
      lines_.back() += c;
      continue;
    }
    lines_.emplace_back();
    if (static_cast<int>(lines_.size()) > height) {
      lines_.erase(lines_.begin());
      first_changed = 0;
    }
  }
  for (std::size_t row = first_changed; row < lines_.size(); ++row) {
    std::string line = lines_[row];
    line.resize(static_cast<std::size_t>(width), ' ');
    win_write(window_, static_cast<int>(row) + 1, 1, line, attribute(role_menu));
  }
}

// The name goes into the window in one piece with what comes before it.
void Progress::names(bool reading, std::string_view name) {
  const int length = static_cast<int>(name.size());
  std::string text;
  // A block of names starts after a reset and whenever the other kind (or
  // a message) was the last thing shown.
  if (last_ != (reading ? Kind::reading : Kind::writing)) {
    text = reading ? "\n Reading files:\n     " : "\n Writing files:\n     ";
    column_ = 5;
  } else {
    text = ", ";
    column_ += 2;
  }
  if (column_ > 77 - length - 2) {
    text += "\n     ";
    column_ = 5;
  }
  text += name;
  put(text);
  column_ += length;
  last_ = reading ? Kind::reading : Kind::writing;
}

void Progress::message(std::string_view text) {
  put(text);
  last_ = Kind::none;
}

// A key typed ahead while files are moved: ESC asks whether to abort or
// restart, any other key is dropped.
void pending_escape() {
  if (!kbhit()) return;
  if (get_key() == key_esc) ask_abort_or_restart();
}

std::string file_part(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

void reading_progress(std::string_view source) {
  if (!callbacks_installed) return;
  pending_escape();
  progress.names(true, source);
}

void writing_progress(std::string_view destination) {
  if (!callbacks_installed) return;
  pending_escape();
  progress.names(false, destination);
}

// A blank work disk becomes recognisable later in the run: once the first
// file is complete on it, its empty-disk check becomes a check for that file.
void recognise_disk(std::string_view destination) {
  if (!active_entry || !active_entry->identity) return;
  Check& identity = *active_entry->identity;
  RecognisedDisk* r = recognised(&identity);
  if (r ? r->written_in_this_run : identity.kind != CheckKind::empty_disk) return;
  if (!r) r = recognised(nullptr);
  if (!r) return;
  r->check = &identity;
  r->path = std::string(destination);
  r->node = SymNode{SymKind::literal, {.literal = r->path.c_str()}, nullptr};
  r->written_in_this_run = true;
  identity.text = &r->node;
  identity.kind = CheckKind::file_exists;
}

// Whether the disk in the drive is the plan entry's: it passes the entry's
// identity check, or it is blank and stands for a work disk that this run
// has not written to yet.
bool destination_recognised(const PlanEntry& entry) {
  if (check_passes(entry.identity)) return true;
  const RecognisedDisk* r = recognised(entry.identity);
  if (!r || r->written_in_this_run) return false;
  const Check blank{CheckKind::empty_disk, nullptr, entry.identity->condition};
  return check_passes(&blank);
}

// Removes a file if it is there; nothing is asked when it cannot be.
void remove_quietly(const std::string& path) {
  attempt(module_copy, __LINE__, [&] { file_delete(path); });
}

// The ".$$$" file that is there now: the one being written, or that of a
// split file whose last piece is still to come. It is marked as half made
// before it is created, so that a run killed by a signal leaves it behind
// no more than an abort does.
class HalfMadeFile {
 public:
  void made(const std::string& path) {
    path_ = path;
    _dos_half_made(path_.c_str(), 1);
  }
  // Renamed into place: nothing is left to remove.
  void placed() { forget(); }
  // Removed, if it is there.
  void remove() {
    if (path_.empty()) return;
    remove_quietly(path_);
    forget();
  }
  const std::string& path() const { return path_; }

 private:
  void forget() {
    if (!path_.empty()) _dos_half_made(path_.c_str(), 0);
    path_.clear();
  }
  std::string path_;
};
HalfMadeFile half_made;

// A name for the ".$$$" file of `destination` that nothing has yet, so that
// a file of the user's of that name is never written over.
std::string new_temporary(std::string_view destination) { return unused_name(temporary_name(destination)); }

// The complete ".$$$" file takes the destination's name in one step: an old
// file of that name is replaced whole, and one that DOS does not let be
// replaced (a directory, a read-only file) stays as it is and unwinds, as
// a write that failed.
void put_in_place(const std::string& temporary, const std::string& destination) {
  file_replace(temporary, destination);
}

// The destination whose writing failed last; the rest of its file is not read.
std::string failed_destination;

void write_entry(BatchEntry& e) {
  if (e.complete) writing_progress(e.destination);
  RecoveryPoint point(module_copy, __LINE__);
  try {
    make_directories(e.destination);
    if (e.create) half_made.made(new_temporary(e.destination));
    const std::string temporary = half_made.path();
    OpenFile out(e.create ? file_create(temporary) : file_open(temporary, open_write));
    if (file_seek(out.handle(), static_cast<long>(e.offset), 0) != static_cast<long>(e.offset)) unwind();
    for (unsigned long at = 0; at < e.count; at += transfer_piece) {
      const unsigned piece = static_cast<unsigned>(std::min<unsigned long>(transfer_piece, e.count - at));
      if (file_write(out.handle(), e.buffer.data() + at, piece) != piece) report_disk_full();
    }
    set_file_stamp(out.handle(), e.stamp);
    out.close();
    if (e.complete) {
      put_in_place(temporary, e.destination);
      half_made.placed();
      recognise_disk(e.destination);
    }
    point.pop();
  } catch (const Unwinding& unwinding) {
    if (!point.reached(unwinding)) throw;
    e.buffer = FarBlock{};
    failed_destination = e.destination;
    half_made.remove();
    ask_file_failure(file_question_write, file_part(e.destination));
  }
}

// Writes every entry of the batch in order; the batch is empty after it.
void write_batch() {
  for (int i = 0; i < batch.count; ++i) {
    BatchEntry& e = batch.entries[static_cast<std::size_t>(i)];
    write_entry(e);
    e = BatchEntry{};
  }
  batch.count = 0;
}

// What became of one piece of a file.
enum class Piece { whole, split, skipped };

// Reads one file, or its piece from `offset`, into the next batch entry,
// and writes the batch when it is full or memory ran out before the file's
// end (then `offset` moves on to the next piece). `length` is the file's,
// as its first piece found it.
Piece read_piece(std::string_view source, std::string_view destination, unsigned long& offset, unsigned long& length) {
  if (offset == 0) reading_progress(source);
  BatchEntry entry;
  entry.destination = std::string(destination);
  entry.offset = offset;
  entry.create = offset == 0;
  bool split = false;
  RecoveryPoint point(module_copy, __LINE__);
  try {
    OpenFile in(file_open(source, open_read));
    const unsigned long size = static_cast<unsigned long>(file_seek(in.handle(), 0, 2));
    // A source that changed size since its first piece was read is not
    // pieced together from two different files.
    if (offset == 0) length = size;
    else if (size != length) unwind();
    file_seek(in.handle(), static_cast<long>(offset), 0);
    entry.count = length - offset;
    entry.buffer = FarBlock(entry.count);
    if (!entry.buffer.allocated()) {
      const unsigned long largest = farcoreleft();
      entry.count = largest > far_heap_margin ? largest - far_heap_margin : 0;
      if (entry.count == 0 && batch.count == 0) FATAL(fatal_out_of_memory, module_copy);
      entry.buffer = FarBlock(entry.count);
      if (!entry.buffer.allocated()) unwind();
      split = true;
    }
    for (unsigned long at = 0; at < entry.count; at += transfer_piece) {
      const unsigned piece = static_cast<unsigned>(std::min<unsigned long>(transfer_piece, entry.count - at));
      // Fewer bytes than the file's length promised: it is being changed.
      if (file_read(in.handle(), entry.buffer.data() + at, piece) != piece) unwind();
    }
    entry.stamp = file_stamp(in.handle());
    in.close();
    point.pop();
  } catch (const Unwinding& unwinding) {
    if (!point.reached(unwinding)) throw;
    entry = BatchEntry{};
    ask_file_failure(file_question_read, source);  // an abort leaves the pieces to the run's reset
    if (offset != 0) half_made.remove();           // the pieces already written go too
    return Piece::skipped;
  }
  entry.complete = !split;
  offset += entry.count;
  batch.entries[static_cast<std::size_t>(batch.count++)] = std::move(entry);
  if (batch.count == batch_size || split) write_batch();
  if (!split) return Piece::whole;
  return failed_destination == destination ? Piece::skipped : Piece::split;
}

}  // namespace

void copy_file(std::string_view source, std::string_view destination) {
  failed_destination.clear();
  unsigned long offset = 0, length = 0;
  while (read_piece(source, destination, offset, length) == Piece::split) {}
}

void flush_batch() { write_batch(); }

std::string padded_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  std::string base(name.substr(0, std::min<std::size_t>(dot, 8)));
  std::string extension = dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1, 3));
  base.resize(8, ' ');
  extension.resize(3, ' ');
  return base + "." + extension;
}

std::string temporary_name(std::string_view destination) {
  const std::size_t part = destination.find_last_of("\\:");
  const std::size_t dot = destination.rfind('.');
  const bool has_extension = dot != std::string_view::npos && (part == std::string_view::npos || dot > part);
  return std::string(destination.substr(0, has_extension ? dot : destination.size())) + ".$$$";
}

// The iterator's states: 1 gives "BEFORE", 4 lists the directories, 2
// searches one of them, 5 goes on to the next lower one, 3 gives "AFTER".
std::optional<std::string> SourceIterator::next() {
  for (;;) {
    switch (state_) {
      case State::before: state_ = State::list; return "BEFORE";
      case State::list:
        if (!list_directories()) {
          state_ = State::before;
          return std::nullopt;
        }
        index_ = count_ - 1;
        searching_ = false;
        state_ = State::search;
        break;
      case State::search: {
        single_floppy_check(directories_[index_][0]);
        const unsigned found = searching_ ? _dos_findnext(&search_)
                                          : _dos_findfirst((directories_[index_] + "*.*").c_str(), _A_NORMAL, &search_);
        searching_ = true;
        if (found != 0) {
          state_ = State::next_directory;
          break;
        }
        source_file_path = directories_[index_] + search_.name;
        return padded_name(search_.name);
      }
      case State::next_directory:
        if (index_ > 0) {
          --index_;
          searching_ = false;
          state_ = State::search;
        } else {
          state_ = State::after;
        }
        break;
      case State::after: state_ = State::before; return "AFTER";
    }
  }
}

// Breadth first from the current directory: every subdirectory of each
// listed directory is added behind the list. False when there are more
// than the list holds.
bool SourceIterator::list_directories() {
  const char drive = drive_of("");
  directories_[0] = current_directory(drive);
  if (directories_[0].back() != '\\') directories_[0] += '\\';
  count_ = 1;
  for (int i = 0; i < count_; ++i) {
    single_floppy_check(drive);
    find_t found{};
    for (unsigned e = _dos_findfirst((directories_[i] + "*.*").c_str(), _A_SUBDIR, &found); e == 0;
         e = _dos_findnext(&found)) {
      if (!(found.attrib & _A_SUBDIR) || found.name[0] == '.') continue;
      if (count_ == max_directories) return false;
      directories_[count_++] = directories_[i] + found.name + "\\";
    }
  }
  return true;
}

namespace {

// "Please insert ..." with the disk's name, centred in a box at least 27
// wide; any key goes on, ESC asks whether to abort or restart.
void insert_box(const char* first_line, const std::string& name, char drive) {
  flush_type_ahead();
  show_status({{"ESC", "Cancel"}});
  const int width = std::max<int>(27, static_cast<int>(name.size()) + 2);
  const std::string drive_line = std::string("disk into drive ") + drive + ":";
  std::vector<std::string> lines;
  for (const std::string& line : {std::string(first_line), name, drive_line, std::string("Press any key to continue")})
    lines.push_back(centre_line(line, width));
  Window* box = text_box(lines, 0, 0, width);
  const int key = get_key();
  close_box(box);
  if (key == key_esc) ask_abort_or_restart();
}

std::string drive_and_colon(char drive) { return std::string(1, drive) + ":"; }

// The next name of the run: "BEFORE" once in the program run, the source
// files of every disk that is needed and not yet done, "AFTER" at the end.
std::string next_source_name() {
  for (;;) {
    if (current_disk != prepared_disk) {
      while (source_disks[static_cast<std::size_t>(current_disk)].done ||
             !condition_holds(source_disks[static_cast<std::size_t>(current_disk)].needed)) {
        if (++current_disk == static_cast<int>(source_disks.size())) {
          flush_batch();
          return "AFTER";
        }
      }
      prepared_disk = current_disk;
      const SourceDisk& disk = source_disks[static_cast<std::size_t>(current_disk)];
      for (int attempt_count = 0; !check_passes(disk.identity); ++attempt_count) {
        if (attempt_count > 0) notify(notice_wrong_disk, drive_and_colon(source_drive));
        insert_box("Please insert the", disk.name, source_drive);
      }
    }
    const std::optional<std::string> name = iterator.next();
    if (!name) FATAL(fatal_too_many_subdirectories, module_fileio);
    if (*name == "BEFORE") {
      if (before_done) continue;
      before_done = true;
      callbacks_installed = true;
      return *name;
    }
    if (*name == "AFTER") {
      flush_batch();
      if (current_disk == static_cast<int>(source_disks.size()) - 1) return *name;
      ++current_disk;
      continue;
    }
    return *name;
  }
}

// Every step but IF, END and MESSAGE first makes sure that the disk of
// the plan entry is in its drive.
void prepare_destination() {
  if (current_plan_entry == active_entry) return;
  flush_batch();
  active_entry = current_plan_entry;
  const PlanEntry& entry = *active_entry;
  if (!entry.identity) return;
  const std::string label = expand(entry.label);
  insert_box("Please insert your", label, destination_drive);
  while (!destination_recognised(entry)) {
    notify(notice_wrong_disk, drive_and_colon(destination_drive));
    insert_box("Please insert your", label, destination_drive);
  }
}

// A text file written whole under its ".$$$" name and then put in place.
void create_file(const std::string& path, const std::string& contents) {
  make_directories(path);
  half_made.made(new_temporary(path));
  const std::string& temporary = half_made.path();
  RecoveryPoint point(module_copy, __LINE__);
  try {
    OpenFile out(file_create(temporary));
    if (file_write(out.handle(), contents.data(), static_cast<unsigned>(contents.size())) != contents.size()) unwind();
    out.close();
    put_in_place(temporary, path);
    half_made.placed();
    point.pop();
  } catch (const Unwinding& unwinding) {
    if (!point.reached(unwinding)) throw;
    half_made.remove();
    unwind();
  }
}

void append_file(const std::string& path, const std::string& contents) {
  OpenFile out(file_open(path, open_write));
  file_seek(out.handle(), 0, 2);
  if (file_write(out.handle(), contents.data(), static_cast<unsigned>(contents.size())) != contents.size()) unwind();
  out.close();
}

// Standard output goes to the NUL device while a program runs, so that
// nothing it prints reaches the installer's screen.
class OutputToNul {
 public:
  explicit OutputToNul(char drive) : nul_(file_open(std::string(1, drive) + ":NUL", open_write)) {
    if (_dos_dup(1, &saved_) != 0 || _dos_dup2(nul_.handle(), 1) != 0) unwind();
  }
  ~OutputToNul() {
    if (saved_ >= 0) {
      _dos_dup2(saved_, 1);
      _dos_close(saved_);
    }
  }
  OutputToNul(const OutputToNul&) = delete;
  OutputToNul& operator=(const OutputToNul&) = delete;

 private:
  OpenFile nul_;
  int saved_ = -1;
};

// DOS's load and execute (function 4Bh). A program that cannot be started,
// and one that ends with a code other than 0, failed: it unwinds.
void run_program(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{program.c_str()};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  last_program_succeeded = false;
  forget_known_directories();  // the program may change the disks
  if (spawnv(P_WAIT, program.c_str(), argv.data()) != 0) unwind();
  last_program_succeeded = true;
}

void execute_step(const Step& step) {
  flush_batch();
  prepare_destination();
  const std::string program = expand(step.arguments.texts[0]);
  std::vector<std::string> arguments;
  for (const SymText* t = step.arguments.texts + 1; *t; ++t) arguments.push_back(expand(*t));
  const bool names_drive =
      program.size() >= 2 && std::isalpha(static_cast<unsigned char>(program[0])) && program[1] == ':';
  const char drive =
      names_drive ? static_cast<char>(std::toupper(static_cast<unsigned char>(program[0]))) : destination_drive;
  const OutputToNul quiet(drive);
  if (step.operand.progress) {
    progress.message(expand(step.operand.progress));
  } else {
    std::string line = "\n Executing:\n     " + program;
    for (const std::string& a : arguments) line += " " + a;
    progress.message(line);
  }
  OpenFile(file_open(program, open_read)).close();
  child_running = true;
  try {
    run_program(program, arguments);
  } catch (...) {
    child_running = false;
    throw;
  }
  child_running = false;
}

void run_steps(const Step* steps);

// One step under its own recovery point; a failure of a skippable step
// asks its question (S goes on with the next step).
void run_step(const Step& step) {
  const SymText* texts = step.arguments.texts;
  switch (step.opcode) {
    case Opcode::end: return;
    case Opcode::conditional:
      if (condition_holds(step.operand.condition)) run_steps(step.arguments.steps);
      return;
    // The help box as the menus show it when ESC opened it: any key goes
    // on, ESC unwinds.
    case Opcode::message: show_help(step.arguments.text, true); return;
    case Opcode::copy: {
      prepare_destination();
      std::string source, destination;
      if (!attempt(module_copy, __LINE__, [&] {
            source = expand(texts[0]);
            destination = expand(texts[1]);
          }))
        FATAL(fatal_internal, module_copy);
      copy_file(source, destination);
      return;
    }
    case Opcode::call: {
      if (attempt(module_copy, __LINE__, [&] {
            prepare_destination();
            const std::string first = expand(texts[0]);
            switch (step.operand.routine) {
              case Routine::delete_file: file_delete(first); return;
              case Routine::rename_file: file_rename(first, expand(texts[1])); return;
              case Routine::replace_file: file_replace(first, expand(texts[1])); return;
            }
            FATAL(fatal_internal, module_copy);
          }))
        return;
      ask_file_failure(file_question_call, "");
      run_complete = false;
      return;
    }
    case Opcode::create:
    case Opcode::append: {
      std::string path;
      if (attempt(module_copy, __LINE__, [&] {
            prepare_destination();
            path = expand(texts[0]);
            const std::string contents = expand(texts[1]);
            flush_batch();
            if (step.opcode == Opcode::append) {
              append_file(path, contents);
              return;
            }
            progress.message(step.operand.progress ? expand(step.operand.progress) : "\n Creating file:\n     " + path);
            create_file(path, contents);
          }))
        return;
      ask_file_failure(file_question_create, file_part(path));
      return;
    }
    case Opcode::execute: {
      if (attempt(module_copy, __LINE__, [&] { execute_step(step); })) return;
      ask_file_failure(file_question_execute, file_part(expand(texts[0])));
      run_complete = false;
      return;
    }
  }
}

void run_steps(const Step* steps) {
  for (const Step* s = steps; s->opcode != Opcode::end; ++s) run_step(*s);
}

// Marks done every distribution disk that `name` is the identity file of.
void mark_disks_done(const std::string& name) {
  std::string plain;
  for (const char c : name)
    if (c != ' ') plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (SourceDisk& disk : source_disks) {
    if (disk.done || !disk.identity || disk.identity->kind != CheckKind::file_exists) continue;
    std::string identity = expand(disk.identity->text);
    for (char& c : identity) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (identity == plain) disk.done = true;
  }
}

}  // namespace

void reset_run_state() {
  last_program_succeeded = run_complete = true;
  active_entry = nullptr;
  prepared_disk = -1;
  current_disk = 0;
  for (SourceDisk& disk : source_disks) disk.done = false;
  for (RecognisedDisk& r : recognised_disks) r.written_in_this_run = false;
  progress.reset();
  batch.clear();
  iterator.reset();
  half_made.remove();
}

void run_plan(const PlanEntry* plan) {
  last_program_succeeded = run_complete = true;
  forget_chosen_names();
  RecoveryPoint point(module_copy, __LINE__);
  try {
    std::string name;
    do {
      name = next_source_name();
      mark_disks_done(name);
      for (const PlanEntry* entry = plan; entry->kind != PlanKind::end; ++entry) {
        current_plan_entry = entry;
        for (const FileRule* rule = entry->rules; rule->pattern; ++rule) {
          if (!rule_matches(rule->pattern, name)) continue;
          run_steps(rule->steps);
          break;
        }
      }
    } while (name != "AFTER");
    progress.close();
    point.pop();
  } catch (const Unwinding& unwinding) {
    if (!point.reached(unwinding)) throw;
    reset_run_state();
    unwind();
  } catch (const FatalEnd&) {
    reset_run_state();
    throw;
  }
}
