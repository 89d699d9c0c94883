/*
 * Judges by environment variables alone, without trying to connect; a variable set to an empty
 * string counts as not set.
 */
#include "display/desktop.h"

#include <cstdlib>

namespace kitpc {

namespace {
bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}
}  // namespace

Desktop named_desktop() { return {set("DISPLAY"), set("WAYLAND_DISPLAY")}; }

bool have_desktop() {
  const Desktop desktop = named_desktop();
  return desktop.x11 || desktop.wayland;
}

}  // namespace kitpc
