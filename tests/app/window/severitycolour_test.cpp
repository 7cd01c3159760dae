// The severities' colours read on a light theme and on a dark one: WCAG 2's contrast ratio of each
// against white and against a dark pane (#1E1E1E) is at least 3:1, and no two severities share one.
#include "app/window/severitycolour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// WCAG 2's relative luminance of 0xRRGGBB.
double Luminance(uint32_t Rgb) {
  const auto channel = [](uint32_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(Rgb >> 16 & 0xFF) + 0.7152 * channel(Rgb >> 8 & 0xFF) + 0.0722 * channel(Rgb & 0xFF);
}

double Contrast(uint32_t A, uint32_t B) {
  const double a = Luminance(A), b = Luminance(B);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(SeverityColour, EachReadsOnLightAndDarkPanesAndNoneIsAnothers) {
  std::set<uint32_t> seen;
  for (const TSeverity severity : {TSeverity::Clear, TSeverity::Info, TSeverity::Warning, TSeverity::Minor,
                                   TSeverity::Major, TSeverity::Critical}) {
    SCOPED_TRACE(std::string(SeverityName(severity)));
    const auto colour = SeverityColour(severity);
    ASSERT_TRUE(colour);
    EXPECT_GE(Contrast(*colour, 0xFFFFFF), 3.0);
    EXPECT_GE(Contrast(*colour, 0x1E1E1E), 3.0);
    EXPECT_TRUE(seen.insert(*colour).second);
  }
  EXPECT_FALSE(SeverityColour(TSeverity::None)) << "the pane's own colour";
}

}  // namespace
