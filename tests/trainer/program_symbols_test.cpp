// The exercises keep the names students know (time, index, ...). A global
// of such a name must not take the place of the C library's function of the
// same name for the whole process, where the platform or SDL would call it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "catalogue/catalogue.h"
#include "support/kit_run.h"

namespace {
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::set<std::string> libc_functions() {
  std::set<std::string> names;
  std::istringstream in(output_of("nm -D --defined-only \"$(g++ -print-file-name=libc.so.6)\" 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name && (type == "T" || type == "W" || type == "i"))
      names.insert(name.substr(0, name.find('@')));
  }
  return names;
}
}  // namespace

TEST(ProgramSymbols, NoProgramGlobalShadowsALibcFunction) {
  const auto libc = libc_functions();
  if (libc.empty()) GTEST_SKIP() << "nm cannot read the C library here";
  for (const auto& program : kitpc::catalogue()) {
    const auto binary = kittest::programs_dir() / program.name;
    if (!std::filesystem::exists(binary)) continue;
    std::istringstream in(output_of("nm -g --defined-only " + binary.string()));
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string address, type, name;
      if (!(fields >> address >> type >> name)) continue;
      const bool data = type == "D" || type == "B" || type == "C" || type == "R";
      EXPECT_FALSE(data && libc.count(name)) << program.name << " defines a global '" << name << "'";
    }
  }
}
