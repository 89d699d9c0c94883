// Module GETKEY: the installer's keyboard. A key is its character code, or
// 128 plus the scan code for an extended key (one DOS gives as 0 and then
// the scan code).
#pragma once

inline constexpr int key_ctrl_a = 1, key_ctrl_c = 3, key_ctrl_d = 4, key_ctrl_e = 5, key_ctrl_f = 6, key_ctrl_g = 7,
                     key_backspace = 8, key_tab = 9, key_enter = 13, key_ctrl_r = 18, key_ctrl_s = 19, key_ctrl_x = 24,
                     key_ctrl_y = 25, key_esc = 27;
inline constexpr int key_shift_tab = 143, key_f1 = 187, key_f9 = 195, key_home = 199, key_up = 200, key_left = 203,
                     key_right = 205, key_end = 207, key_down = 208, key_del = 211;

// The next key: the pushed-back one if there is one, else a read without
// echo. Ctrl-C read outside any other key read asks the Ctrl-C question
// ("Abort installation? (Y/N)": Y aborts, N or ESC goes on and gives the
// Ctrl-C to the caller).
int get_key();
// What a Ctrl-C read outside any other key read asks (the main flow sets
// "Abort installation? (Y/N)"); none asks nothing.
void set_ctrl_c_question(void (*ask)());
// The next get_key gives `key` first.
void push_back_key(int key);
// Drops the keys typed ahead (before a question or a disk prompt) and a
// pushed-back key.
void flush_type_ahead();
// How many get_key calls are under way now (0 outside any).
int key_nesting();
// A key read straight from DOS (function 07h: no echo, no Ctrl-C check),
// past the pushed-back key and without a recovery point, so that the fatal
// report can read keys with the recovery stack full.
int read_dos_key();
