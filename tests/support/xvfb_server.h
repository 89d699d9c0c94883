// An Xvfb server of the caller's own, on a display number of its own,
// for running the window display where there is no desktop.
#pragma once

#include <sys/types.h>

#include <string>

namespace kittest {

class XvfbServer {
 public:
  static bool installed();
  // Starts the server; display() is empty when it did not start.
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // The server's display name, such as ":3".
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  int ready_pipe_ = -1;  // where the server tells its display number
  std::string display_;
};

}  // namespace kittest
