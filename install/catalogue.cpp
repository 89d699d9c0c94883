// The compiler package's installer as `kit` lists it: family, summary, help,
// and the machine it runs on when the user names no drive.
#include "catalogue/catalogue.h"

#include <array>

#include "demo_machines.h"

namespace kitpc {

namespace {

// Holds the one record that describes the installer to kit, with its help text and the source of
// its demo machine's options, and hands it out through install_catalogue as a read-only view. The
// help spells out the drives and directories of that demo machine, so a change to
// installer_demo_machine may need the same change in the text. The array takes its size from its
// initialisers, so a further program needs only another record here.
const std::array programs = {
    ProgramInfo{
        .name = "install",
        .family = "compiler package",
        .summary = "installs the Vexel C compiler package from its distribution disks",
        .help = "Installs the compiler package from its three distribution disks onto a hard disk, onto three\n"
                "blank floppy work disks, or over an older installation. Give it the drive (and, on a hard disk,\n"
                "the directory) the distribution is in, then choose in its menus; F1 helps, ESC goes back.\n"
                "INSTALL /b uses the black and white colours.\n"
                "\n"
                "Without any --drive it runs on a machine of its own, kept in install/ of the kit data\n"
                "directory ($XDG_DATA_HOME/kit, or ~/.local/share/kit):\n"
                "  A:  the demo distribution's three disks, install/dist1 to dist3 (swap them in the window's panel)\n"
                "  B:  three blank work disks, install/work1 to work3\n"
                "  C:  a hard disk, install/hd, the current drive, with Vexel C 1.5 in C:\\ZQ to update\n"
                "and the demo's own UNPACK.COM, WHELP.COM and CFGMOVER.EXE.\n"
                "Naming drives chooses others, e.g.\n"
                "  kit --drive A=DISK1,DISK2,DISK3 --drive B=WORK1,WORK2,WORK3 --drive C=HD install",
        .demo_options = installer_demo_machine,
        .takes_arguments = true},
};
}  // namespace

// The span points at the constant array and copies nothing; it stays valid until the program ends,
// so callers may keep it.
std::span<const ProgramInfo> install_catalogue() { return programs; }

}  // namespace kitpc
