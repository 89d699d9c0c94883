// The customiser's fatal end, apart from the area's code so that a harness
// that runs the load pass over and over can end each run its own way.
#include <cstdlib>

#include "area.h"
#include "screen.h"

namespace zq {

void fatal(std::string_view message) {
  const std::string_view shown = message.substr(0, screen_columns);
  write_text(1, status_row, shown, normal_attribute);
  fill_row(status_row, static_cast<int>(shown.size()) + 1, screen_columns, ' ', normal_attribute);
  set_cursor_shape(settings.start_cursor_shape);
  std::exit(1);
}

}  // namespace zq
