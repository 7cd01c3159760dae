// The colour of an entry's first line by its trap's severity: one palette for light and dark
// themes, each colour's relative luminance between 0.19 and 0.27 (WCAG 2), so that it stands at
// least 3:1 against a white background and against a dark one (#1E1E1E).
#pragma once

#include <cstdint>
#include <optional>

#include "app/core/severity.h"

// 0xRRGGBB; nothing for None, which keeps the pane's own text colour.
std::optional<uint32_t> SeverityColour(TSeverity Severity);
