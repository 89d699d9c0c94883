#include "trace/signal_trace.h"

#include "machine/config.h"

namespace kitpc {

SignalTrace::SignalTrace(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
  if (!file_) throw UsageError("cannot write the trace " + path);
}

SignalTrace::~SignalTrace() {
  if (file_) std::fclose(file_);
}

void SignalTrace::data(std::int64_t, std::uint8_t) {}
void SignalTrace::status(std::int64_t, std::uint8_t) {}
void SignalTrace::close(std::int64_t) {}

}  // namespace kitpc
