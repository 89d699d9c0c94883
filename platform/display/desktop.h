// Whether this session has a desktop a window can open on, and which kinds
// of desktop its environment names.
#pragma once

namespace kitpc {

struct Desktop {
  bool x11 = false;      // DISPLAY is set
  bool wayland = false;  // WAYLAND_DISPLAY is set
};
Desktop named_desktop();
bool have_desktop();

}  // namespace kitpc
