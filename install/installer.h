// The installer's main flow: start-up, the welcome screen, the question for
// the source drive, the loop around the main menu, restart after an abort
// and the orderly end that gives the user back the screen, the interrupt
// vectors, the break checking and the drive and directory of the start.
#pragma once

// The whole program on its command line; gives the exit code: 0 after an
// installation and after ESC at the source drive, 2 after ESC on the
// welcome screen, an abort or a fatal report.
int run_installer(int argc, char** argv);
