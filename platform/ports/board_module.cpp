/*
 * Finds a module's row by its enum value and supplies helpers the rows can share: functions that
 * do nothing, and the formatting of figures and bars.
 */
#include "ports/board_module.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace kitpc {

// Each module's row, in the source of its module.
extern const BoardModule leds_module, stepper_module, dc_module, clock_module, gate_module, lift_module;

namespace {
// The order must match the values of Module, which index this table directly.
const std::array<const BoardModule*, module_count> rows = {&leds_module,  &stepper_module, &dc_module,
                                                           &clock_module, &gate_module,    &lift_module};
}  // namespace

const BoardModule& board_module(Module module) { return *rows[static_cast<std::size_t>(module)]; }

std::uint8_t no_own_switches(const ModelState&) { return 0; }
int never_turning(std::uint8_t) { return 0; }
void follow_nothing(ModelState&, std::uint8_t) {}

std::string format_text(const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  // Text beyond 127 characters is cut off.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

double travel_fraction(int position, int travel) {
  const double f = static_cast<double>(position) / travel;
  return f < 0 ? 0 : f > 1 ? 1 : f;
}

std::string text_bar(double fraction, int width) {
  // Rounds to the nearest cell: 0.5 of 5 cells fills 3. The fraction must lie within 0 to 1, since
  // a negative length below would turn into a huge size.
  const int filled = static_cast<int>(fraction * width + 0.5);
  return std::string(static_cast<std::size_t>(filled), '\xDB') +
         std::string(static_cast<std::size_t>(width - filled), '\xB0');
}

}  // namespace kitpc
