// printf formatting as the DOS compiler did it: int is 16 bits wide, so %d,
// %u, %x, %o and %c take their argument modulo 65536 (%ld and friends keep 32).
#pragma once

#include <cstdarg>
#include <string>

namespace kitpc {

std::string format16(const char* format, std::va_list args);

}  // namespace kitpc
