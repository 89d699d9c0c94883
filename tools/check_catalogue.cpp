// check_catalogue: run by the build with the names of the programs it
// builds; fails when a program has no row in the catalogue (kit would not
// list or start it) or a row names no program that is built.
//
//   check_catalogue PROGRAM...
#include <cstdio>
#include <set>
#include <string>

#include "catalogue/catalogue.h"

int main(int argc, char** argv) {
  const std::set<std::string> built(argv + 1, argv + argc);
  std::set<std::string> listed;
  for (const kitpc::ProgramInfo& program : kitpc::catalogue()) listed.emplace(program.name);
  int faults = 0;
  for (const std::string& name : built)
    if (!listed.contains(name)) {
      std::fprintf(stderr, "check_catalogue: program %s has no row in its folder's catalogue.cpp\n", name.c_str());
      ++faults;
    }
  for (const std::string& name : listed)
    if (!built.contains(name)) {
      std::fprintf(stderr, "check_catalogue: the catalogue's row %s names no program the build makes\n", name.c_str());
      ++faults;
    }
  return faults == 0 ? 0 : 1;
}
