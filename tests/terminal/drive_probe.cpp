// A program built only for the tests, run in the terminal display: each r
// typed reads A:\DATA.TXT through DOS and says so, q ends the program. The
// read comes after a pause, right after the display last looked at the
// drives in it, and is followed by a wait for a key: the light it lit must
// show all the same.
#include "io.h"
#include "pc.h"

int main() {
  cprintf("drive-probe");
  for (;;) {
    const int key = getch();
    if (key == 'q') return 0;
    if (key != 'r') continue;
    delay(50);
    int handle = 0;
    char buffer[16];
    unsigned done = 0;
    if (_dos_open("A:\\DATA.TXT", 0, &handle) != 0) return 1;
    _dos_read(handle, buffer, sizeof buffer, &done);
    _dos_close(handle);
    cprintf(" read=%u", done);
  }
}
