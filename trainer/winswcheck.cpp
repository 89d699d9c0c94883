/* winswcheck: the console-window exercise. It clears its window, writes
   its title line, puts all eight output lines of the trainer board on and
   waits for a key. The lines stay on after the program has ended. */
#include "pc.h"

int main(void)
{
  clrscr();
  printf("Program Check Switch\n");
  outport(888, 255);
  getch();
  return 0;
}
