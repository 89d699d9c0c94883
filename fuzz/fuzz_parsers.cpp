// Fuzz target: the script, time and number parsers and the hand-over of
// options from kit to a program. Nothing may crash, and what is encoded must
// decode to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display/headless/script.h"
#include "machine/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    for (const kitpc::ScriptEvent& e : kitpc::parse_script(text, "fuzz"))
      if (e.time_us < 0 || e.time_us > kitpc::max_time_us) std::abort();
  } catch (const kitpc::UsageError&) {}
  const std::string_view first_line = text.substr(0, text.find('\n'));
  try {
    const std::int64_t t = kitpc::parse_time(first_line);
    if (t < 0 || t > kitpc::max_time_us) std::abort();
  } catch (const kitpc::UsageError&) {}
  (void)kitpc::parse_integer(first_line);
  const std::string shown = kitpc::printable(text);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    if (c < 0x20 || c == 0x7F) std::abort();
    if (c == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xA0) std::abort();
  }

  // Whatever decodes encodes to a form that decodes to the same settings.
  try {
    const std::string once = kitpc::encode_options(kitpc::decode_options(text));
    if (kitpc::encode_options(kitpc::decode_options(once)) != once) std::abort();
  } catch (const kitpc::UsageError&) {}
  // Any bytes in a file option survive the hand-over unchanged.
  kitpc::Config config;
  config.log = std::string(text);
  if (!config.log.empty()) {
    try {
      if (kitpc::decode_options(kitpc::encode_options(config)).log != config.log) std::abort();
    } catch (const kitpc::UsageError&) {
      std::abort();
    }
  }
  return 0;
}
