/*
 * Walks a printf format once, copying plain text and turning each conversion into a small
 * specification of its own, which the host's snprintf formats with a single argument. Widths and
 * precisions given as * are read from the argument list and written into that specification as
 * digits, so arguments are consumed in the order the format names them. Integers are cut to 16 or
 * 32 bits before snprintf sees them, because the host's int and long may be wider.
 */
#include "api/format16.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kitpc {

namespace {
// `spec` must hold exactly one conversion, and one that fits T. snprintf returns the full length
// without the terminator: 511 characters fit the buffer, while 512 need the second pass into 513
// bytes, whose last byte is then trimmed.
template <class T>
void append_formatted(std::string& out, const std::string& spec, T value) {
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof buffer) {
    out.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), spec.c_str(), value);
  big.resize(static_cast<std::size_t>(n));
  out += big;
}
}  // namespace

std::string format16(const char* format, std::va_list args) {
  std::string out;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    std::string spec = "%";
    while (*p && std::strchr("-+ #0", *p)) spec += *p++;
    auto take_number = [&] {
      if (*p == '*') {
        // 65531 becomes -5 here, so %*d turns into %-5d: left-justified in 5 columns.
        spec += std::to_string(static_cast<std::int16_t>(va_arg(args, int)));
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') spec += *p++;
      }
    };
    take_number();
    if (*p == '.') {
      spec += *p++;
      take_number();
    }
    bool is_long = false;
    if (*p == 'l') {
      is_long = true;
      ++p;
    } else if (*p == 'h' || *p == 'F' || *p == 'N') {
      // These size letters are dropped; only l changes how an argument is read.
      ++p;
    }
    const char conversion = *p;
    if (!conversion) {
      // A format that ends inside a conversion, such as "50%", is printed as written from the %
      // on.
      out.append(start);
      break;
    }
    ++p;
    switch (conversion) {
      case 'd':
      case 'i':
        // 40000 prints as -25536 here, and -1 prints as 65535 under %u below.
        if (is_long)
          append_formatted(out, spec + "ld", static_cast<long>(static_cast<std::int32_t>(va_arg(args, long))));
        else append_formatted(out, spec + "d", static_cast<int>(static_cast<std::int16_t>(va_arg(args, int))));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (is_long)
          append_formatted(out, spec + "l" + conversion,
                           static_cast<unsigned long>(static_cast<std::uint32_t>(va_arg(args, unsigned long))));
        else
          append_formatted(out, spec + conversion,
                           static_cast<unsigned>(static_cast<std::uint16_t>(va_arg(args, unsigned))));
        break;
      case 'c':
        append_formatted(out, spec + "c", static_cast<int>(static_cast<unsigned char>(va_arg(args, int))));
        break;
      case 's': {
        const char* s = va_arg(args, const char*);
        append_formatted(out, spec + "s", s ? s : "(null)");
        break;
      }
      case 'f':
      case 'e':
      case 'E':
      case 'g':
      case 'G': append_formatted(out, spec + conversion, va_arg(args, double)); break;
      case 'p': append_formatted(out, spec + "p", va_arg(args, void*)); break;
      // An unknown letter is copied with everything since its %, and takes no argument beyond a *
      // already read.
      default: out.append(start, p); break;
    }
  }
  return out;
}

}  // namespace kitpc
