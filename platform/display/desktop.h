// Whether this session has a desktop a window can open on.
#pragma once

namespace kitpc {

bool have_desktop();

}  // namespace kitpc
