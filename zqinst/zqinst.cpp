// zqinst: customises the IDE executable ZQ.EXE in place.
#include <string>
#include <vector>

#include "customiser.h"

int main(int argc, char** argv) { return zq::run_customiser(std::vector<std::string>(argv + 1, argv + argc)); }
