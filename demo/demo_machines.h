// The demo machines that `kit install` and `kit zqinst` run on when the
// user names no drive: each makes its disks or files in the user's kit
// data directory where they are not there yet (never overwriting), from the
// kit's own copies in share/kit/demo/, and answers the virtual PC's options
// for them as (option, value) pairs, as ProgramInfo::demo_options does.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kitpc {

using DemoOptions = std::vector<std::pair<std::string, std::string>>;

// The installer's: the distribution's three disks in A:, three blank work
// disks in B:, a hard disk with the old release in C:, and the stand-ins
// for the distribution's UNPACK.COM, WHELP.COM and CFGMOVER.EXE.
DemoOptions installer_demo_machine();
// The customiser's: a stand-in ZQ.EXE in C:.
DemoOptions customiser_demo_machine();

}  // namespace kitpc
