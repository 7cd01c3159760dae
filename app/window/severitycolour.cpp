/*
 * Picks a fixed 0xRRGGBB colour in a switch without a default label, so None and any value that
 * has no case of its own end at the empty result.
 */
#include "app/window/severitycolour.h"

std::optional<uint32_t> SeverityColour(TSeverity Severity) {
  switch (Severity) {
    case TSeverity::Critical:
      return 0xE8283A;  // red
    case TSeverity::Major:
      return 0xD9620B;  // orange
    case TSeverity::Minor:
      return 0xB0860A;  // amber
    case TSeverity::Warning:
      return 0xA66CC6;  // violet
    case TSeverity::Info:
      return 0x2F80D1;  // blue
    case TSeverity::Clear:
      return 0x2E9944;  // green
    case TSeverity::None:
      break;
  }
  return std::nullopt;
}
