/* The toolkit of the graphical panels: the graphics screen, the mouse
   driver (interrupt 0x33), the hot-zone test and the boxes and slanted bars
   the panels are drawn with. */
#pragma once

/* Opens the 640x480, 16-colour screen found by detection. */
void open_graph(void);

/* Mouse driver function 0: reset, the cursor starts hidden. Both names are
   in use: start_mouse in the gate panel, reset_mouse elsewhere. */
void reset_mouse(void);
void start_mouse(void);
/* Functions 1 and 2: show and hide the cursor; hides nest. */
void show_mouse(void);
void hide_mouse(void);
/* Function 3: the cursor position now. */
void locate_mouse(int *x, int *y);
/* Function 5, left button: the presses since the last call and where the
   last of them was. */
void chk_mouse(int *press, int *x, int *y);
/* Functions 7 and 8: the lift panel's cursor range, x 280 to 560 and
   y 150 to 410. */
void limx_mouse(void);
void limy_mouse(void);

/* 1 when (x, y) lies inside the zone, borders not counted:
   left < x < right and top < y < bottom. */
int in_zone(int x, int y, int left, int top, int right, int bottom);

/* A box: filled with cbg inside, top and left edges in col1, right and
   bottom edges in col2. The drawing colour is left at col2. Raised boxes
   are 15, 0; sunken ones 0, 15. */
void button(int x1, int y1, int x2, int y2, int col1, int col2, int cbg);
/* The outline of a bar slanted 60 pixels to the left at its foot: left side
   and top in col1, right side and foot in col2. */
void sbar(int x1, int y1, int x2, int y2, int col1, int col2);
