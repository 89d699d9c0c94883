// Fuzz target: the terminal's key decoder, fed the input in pieces as reads
// would bring it, with a pause (a timeout) where the input says.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the lengths of the reads.
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  kitpc::KeyDecoder decoder;
  std::size_t keys = 0;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    keys += decoder.feed(bytes.substr(at, piece)).size();
    if ((data[0] & 0x80) && decoder.pending()) keys += decoder.timeout().size();
  }
  keys += decoder.timeout().size();
  if (decoder.pending() || keys > bytes.size()) std::abort();
  return 0;
}
