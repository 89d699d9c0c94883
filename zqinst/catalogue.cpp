// The compiler package's IDE customiser as `kit` lists it: family, summary,
// help, and the demo machine of a user who names no drive: a stand-in ZQ.EXE
// in the kit data directory, made on first use and never overwritten.
#include "catalogue/catalogue.h"

#include <array>
#include <filesystem>

#include "base/data_directory.h"
#include "zq_exe.h"

namespace kitpc {

namespace {

std::vector<std::pair<std::string, std::string>> demo_machine() {
  const std::filesystem::path dir = kit_data_directory() / "zqinst";
  std::filesystem::create_directories(dir);
  const std::filesystem::path exe = dir / "ZQ.EXE";
  if (!std::filesystem::exists(exe)) {
    // Written beside and renamed, so that an interrupted start leaves no
    // half-made executable that would be kept.
    const std::filesystem::path part = dir / "ZQ.EXE.part";
    zqexe::write_executable(part);
    std::filesystem::rename(part, exe);
  }
  return {{"drive", "C=" + dir.string()}};
}

constexpr std::string_view help =
    "Customises the Vexel C IDE executable ZQ.EXE in place: default compiler, linker\n"
    "and project options, directories, editor command keys, colours, display mode and\n"
    "the split between the edit and message windows. Nothing is written until you\n"
    "choose Quit/save and answer Y; the file keeps its date and time.\n"
    "\n"
    "  kit zqinst [NAME] [/C] [/B]\n"
    "  NAME   the executable (default ZQ.EXE; \".EXE\" is added to a name without one)\n"
    "  /C /B  colour or black-and-white screen (not on a monochrome adapter)\n"
    "\n"
    "Without --drive it opens a demo ZQ.EXE in your kit data directory, made on\n"
    "first use and kept: $XDG_DATA_HOME/kit/zqinst (by default ~/.local/share/kit).\n"
    "For another executable, map its directory as a drive and name it:\n"
    "  kit --drive C=/path/to/ide zqinst ZQ.EXE\n"
    "\n"
    "Keys: Up/Down or the first letter choose an item, Enter opens it, Esc goes back;\n"
    "Alt-X or Q in the main menu is Quit/save.";

const std::array programs = {
    ProgramInfo{"zqinst", "compiler package", "customises the IDE executable ZQ.EXE: options, directories, keys, colours",
                std::nullopt, false, help, false, std::nullopt, {}, demo_machine, true},
};
}  // namespace

std::span<const ProgramInfo> zqinst_catalogue() { return programs; }

}  // namespace kitpc
