// The customiser's fatal end, apart from the area's code so that a harness
// that runs the load pass over and over can end each run its own way.
#include <cstdlib>

#include "area.h"
#include "dos.h"
#include "screen.h"

namespace zq {

void fatal(std::string_view message) {
  const std::string_view shown = message.substr(0, screen_columns);
  write_text(1, status_row, shown, normal_attribute);
  fill_row(status_row, static_cast<int>(shown.size()) + 1, screen_columns, ' ', normal_attribute);
  REGS r{};
  r.h.ah = 0x01;  // the cursor shape found at start-up
  r.x.cx = settings.start_cursor_shape;
  int86(0x10, &r, &r);
  std::exit(1);
}

}  // namespace zq
