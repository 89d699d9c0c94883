// The compiler package's IDE customiser as `kit` lists it: family, summary, help.
#include "catalogue/catalogue.h"

#include <array>

namespace kitpc {

namespace {
constexpr std::array programs = {
    ProgramInfo{"zqinst", "compiler package", "customises the IDE executable ZQ.EXE: options, directories, keys, colours",
                std::nullopt, false, "Customises the IDE."},
};
}  // namespace

std::span<const ProgramInfo> zqinst_catalogue() { return programs; }

}  // namespace kitpc
