#include "display/desktop.h"

#include <cstdlib>

namespace kitpc {

bool have_desktop() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace kitpc
