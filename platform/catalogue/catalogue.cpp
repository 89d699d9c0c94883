/*
 * Joins the families' separate lists into one, built on first use and then shared by every lookup.
 * The list is never changed afterwards, so the spans and ProgramInfo pointers handed out stay
 * valid while the program runs.
 */
#include "catalogue/catalogue.h"

#include "base/data_directory.h"

namespace kitpc {

namespace {
// The families in teaching order: the console exercises, the panels, the
// lift, then the compiler package's DOS programs.
std::vector<ProgramInfo> all_programs() {
  std::vector<ProgramInfo> all;
  for (const std::span<const ProgramInfo> part :
       {trainer_catalogue(), panels_catalogue(), lift_catalogue(), install_catalogue(), zqinst_catalogue()})
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::vector<ProgramInfo>& programs() {
  static const std::vector<ProgramInfo> all = all_programs();
  return all;
}
}  // namespace

std::span<const ProgramInfo> catalogue() { return programs(); }

std::vector<CatalogueLine> built_programs(const std::filesystem::path& bin_dir) {
  std::vector<CatalogueLine> lines;
  std::string_view family;
  for (const ProgramInfo& p : programs()) {
    if (!std::filesystem::exists(bin_dir / p.name)) continue;
    // A heading goes in only ahead of a program that exists, so a family with nothing built gets
    // none. This relies on each family's programs standing together in the list; a split family
    // would get its heading twice.
    if (p.family != family) lines.push_back({p.family, nullptr});
    family = p.family;
    lines.push_back({p.family, &p});
  }
  return lines;
}

std::string_view idle_setting(const ProgramInfo& program) {
  if (!program.idle_low) return "";
  // Any value other than 0x06 is named 7F.
  return *program.idle_low == 0x06 ? "7E" : "7F";
}

std::filesystem::path demo_directory(const ProgramInfo& program) { return kit_data_directory() / program.name; }

const ProgramInfo* find_program(std::string_view name) {
  for (const ProgramInfo& p : programs())
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace kitpc
