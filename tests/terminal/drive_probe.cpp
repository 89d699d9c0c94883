// A program built only for the tests, run in the terminal display: each r
// typed reads A:\DATA.TXT through DOS and says so, q ends the program.
#include "io.h"
#include "pc.h"

int main() {
  cprintf("drive-probe");
  for (;;) {
    const int key = getch();
    if (key == 'q') return 0;
    if (key != 'r') continue;
    int handle = 0;
    char buffer[16];
    unsigned done = 0;
    if (_dos_open("A:\\DATA.TXT", 0, &handle) != 0) return 1;
    _dos_read(handle, buffer, sizeof buffer, &done);
    _dos_close(handle);
    cprintf(" read=%u", done);
  }
}
