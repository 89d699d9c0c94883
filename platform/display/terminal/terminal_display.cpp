#include "display/terminal/terminal_display.h"

#include "machine/config.h"

namespace kitpc {

std::unique_ptr<Display> make_terminal_display(Machine&) {
  throw UsageError("the terminal display is not built yet: use --display headless");
}

}  // namespace kitpc
