// The floppy drives at the foot of the board panel: for each of A: and B:
// the number of the disk in it within its set and the disk's name, its write
// protection, its activity light, and the buttons that swap in the set's
// next disk or eject the one inserted. Drawn only when the run has floppy
// drives. A program without a board has the whole panel for them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/pixels/picture.h"

namespace kitpc {

class DrivesPanel {
 public:
  // The strip's place in the panel, a row a drive.
  static constexpr int top = 450, row_height = 15;
  static int row_y(int row) { return top + row * row_height; }
  // The centres of a row's buttons, in panel pixels.
  static int swap_x() { return 196 + 26; }
  static int eject_x() { return 252 + 30; }

  // Draws `drives` into the strip of `canvas`, a panel at (x0, 0).
  static void draw(Canvas& canvas, int x0, const std::vector<DriveView>& drives);
  // A press at panel pixel (x, y): the disk change it asks for, as the
  // machine takes it ("A" the next disk, "A -" out), or nothing.
  static std::optional<std::string> press(int x, int y, const std::vector<DriveView>& drives);

  // For a program that uses no board, the drives fill the whole panel: each
  // with its disk by name and label, its light, a button for each disk of
  // its set (the first `listed` of them) and the next and eject buttons.
  static constexpr int listed = 8;
  static int drive_top(int row) { return 28 + row * 226; }
  static int disk_button_y(int row, int disk) { return drive_top(row) + 60 + disk * 18; }  // disk from 0
  static int next_button_y(int row, int disks) { return disk_button_y(row, disks < listed ? disks : listed); }
  static constexpr int disk_button_x = 8, disk_button_width = 304, next_button_width = 148;
  static void draw_large(Canvas& canvas, int x0, const std::vector<DriveView>& drives);
  // A press on the large drives: "A N" disk N of the set, "A" the next, "A -" out.
  static std::optional<std::string> press_large(int x, int y, const std::vector<DriveView>& drives);
};

}  // namespace kitpc
