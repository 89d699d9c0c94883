// The compiler package's IDE customiser as `kit` lists it: family, summary,
// help, and the demo machine of a user who names no drive (demo/).
#include "catalogue/catalogue.h"

#include <array>

#include "demo_machines.h"

namespace kitpc {

namespace {

// Supplies the one catalogue entry under which kit lists the IDE customiser, with its help text
// held apart from the entry that refers to it. The entry also names the demo options and says that
// the program takes arguments. One accessor hands the table out as a read-only span.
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

// Element type and size come from the initialiser, so a further ProgramInfo needs no count
// changed.
const std::array programs = {
    ProgramInfo{.name = "zqinst",
                .family = "compiler package",
                .summary = "customises the IDE executable ZQ.EXE: options, directories, keys, colours",
                .help = help,
                .demo_options = customiser_demo_machine,
                .takes_arguments = true},
};
}  // namespace

// The span owns nothing; it stays valid after the return because the table has static storage.
std::span<const ProgramInfo> zqinst_catalogue() { return programs; }

}  // namespace kitpc
