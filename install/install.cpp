// INSTALL: installs the Vexel C compiler package from its distribution disks.
#include "installer.h"

int main(int argc, char** argv) { return run_installer(argc, argv); }
