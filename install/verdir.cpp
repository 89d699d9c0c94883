// Module VERDIR: file rules matched against names, conditions evaluated,
// and the four checks tested on the DOS drives.
#include "verdir.h"

#include <cctype>
#include <set>
#include <string>

#include "recovery.h"
#include "fileio.h"
#include "io.h"
#include "symstr.h"

const PlanEntry* current_plan_entry = nullptr;
bool last_program_succeeded = true;
bool run_complete = true;

namespace {

// A first search that found nothing: "no more files" (18), or "file not
// found" (2) as some versions of DOS answer it.
bool found_nothing(unsigned error) { return error == 18 || error == 2; }

void volume_label_is(SymText text) {
  single_floppy_check(drive_of(""));
  find_t found{};
  for (unsigned error = _dos_findfirst("*.*", _A_VOLID, &found); error == 0; error = _dos_findnext(&found)) {
    if ((found.attrib & _A_VOLID) == 0) continue;
    std::string label = found.name;
    std::erase(label, '.');
    if (label != expand(text)) unwind();
    return;
  }
  unwind();
}

void destination_empty() {
  single_floppy_check(destination_drive);
  const std::string pattern{destination_drive, ':', '*', '.', '*'};
  find_t found{};
  if (!found_nothing(_dos_findfirst(pattern.c_str(), _A_NORMAL, &found))) unwind();
}

void file_exists(SymText text) {
  const OpenFile file(file_open(expand(text), open_read));
  if (is_device(file.handle())) unwind();
}

// A floppy that the distribution is read from is never a destination.
bool on_source_floppy(std::string_view path) {
  return (source_drive == 'A' || source_drive == 'B') && path.size() >= 2 &&
         std::toupper(static_cast<unsigned char>(path[0])) == source_drive && path[1] == ':';
}

// A file that is there already is kept: opening it for writing shows as
// much as creating it would, and the user's file is not emptied and deleted.
void can_create(SymText text) {
  const std::string path = expand(text);
  if (on_source_floppy(path)) unwind();
  single_floppy_check(drive_of(path));
  make_directories(path);
  unsigned attributes = 0;
  if (_dos_getfileattr(path.c_str(), &attributes) == 0 && (attributes & _A_SUBDIR) == 0) {
    OpenFile kept(file_open(path, open_write));
    kept.close();
    return;
  }
  OpenFile made(file_create(path));
  made.close();
  file_delete(path);
}

void test(const Check& check) {
  switch (check.kind) {
    case CheckKind::volume_label: return volume_label_is(check.text);
    case CheckKind::empty_disk: return destination_empty();
    case CheckKind::file_exists: return file_exists(check.text);
    case CheckKind::can_create: return can_create(check.text);
  }
  FATAL(fatal_internal, module_verdir);
}

bool working_on(PlanKind kind) { return current_plan_entry != nullptr && current_plan_entry->kind == kind; }

}  // namespace

bool rule_matches(const char* pattern, std::string_view name) {
  std::size_t i = 0;
  for (; pattern[i] != '\0' && i < name.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return pattern[i] == '\0' && i == name.size();
}

bool condition_holds(const Condition* condition) {
  if (condition == nullptr) return true;
  switch (condition->kind) {
    case ConditionKind::equal: return expand(condition->first.text) == expand(condition->second.text);
    case ConditionKind::both:
      return condition_holds(condition->first.condition) && condition_holds(condition->second.condition);
    case ConditionKind::either:
      return condition_holds(condition->first.condition) || condition_holds(condition->second.condition);
    case ConditionKind::negation: return !condition_holds(condition->first.condition);
    case ConditionKind::floppy_disk: return working_on(PlanKind::floppy_disk);
    case ConditionKind::fixed_disk: return working_on(PlanKind::fixed_disk);
    case ConditionKind::last_program_succeeded: return last_program_succeeded;
    case ConditionKind::run_complete: return run_complete;
  }
  FATAL(fatal_internal, module_fileio);
}

bool check_passes(const Check* check) {
  if (check == nullptr || !condition_holds(check->condition)) return true;
  return attempt(module_verdir, __LINE__, [check] { test(*check); });
}

namespace {
// The directories made, or found there, since a disk could last have
// changed: each is tried once, not again for every file that goes into it.
std::set<std::string> known_directories;
}  // namespace

void forget_known_directories() { known_directories.clear(); }

void make_directories(std::string_view path) {
  std::size_t root = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  if (root < path.size() && path[root] == '\\') ++root;
  std::string made(path.substr(0, root));
  std::string_view rest = path.substr(root);
  // Each component up to the last backslash; the last one is the file's.
  for (std::size_t end = rest.find('\\'); end != std::string_view::npos; end = rest.find('\\')) {
    if (end > 0) {
      made += rest.substr(0, end);
      // Only a path from a drive's root names the same directory each time.
      std::string known = root == 3 ? made : std::string();
      for (char& c : known) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (known.empty() || known_directories.insert(known).second)
        attempt(module_verdir, __LINE__, [&made] { make_directory(made); });
      made += '\\';
    }
    rest.remove_prefix(end + 1);
  }
}
