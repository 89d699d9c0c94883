// The compiler package's installer as `kit` lists it: family, summary, help.
#include "catalogue/catalogue.h"

#include <array>

namespace kitpc {

namespace {
constexpr std::array programs = {
    ProgramInfo{"install", "compiler package", "installs the Vexel C compiler package from its distribution disks",
                std::nullopt, false, "Installs the compiler package."},
};
}  // namespace

std::span<const ProgramInfo> install_catalogue() { return programs; }

}  // namespace kitpc
