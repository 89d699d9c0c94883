// A program built only for the tests that fails as a student's program may:
// it writes a line, waits for a key, then dies of a segmentation fault.
#include <csignal>

#include "pc.h"

int main() {
  cprintf("crash-probe before the fault");
  getch();
  std::raise(SIGSEGV);
  return 0;
}
