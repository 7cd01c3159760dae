// How loss is told: the count text, and the console's reports that a storm cannot multiply.
#include "app/core/lossreport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(ShownText, LossAppearsOnceThereIsAnyOrWhenAskedFor) {
  EXPECT_EQ(ShownText(0, 0), "0 traps shown");
  EXPECT_EQ(ShownText(1, 0), "1 trap shown");
  EXPECT_EQ(ShownText(2, 0), "2 traps shown");
  EXPECT_EQ(ShownText(10, 990), "10 traps shown, 990 lost");
  EXPECT_EQ(ShownText(5, 0, true), "5 traps shown, 0 lost");
}

TEST(LossReporter, TellsTheFirstLossAtOnceThenAtMostOncePerIntervalWhileItGrows) {
  TLossReporter reporter;
  const TLossReporter::TTime start{};
  const struct {
    std::chrono::milliseconds At;
    TDatagramLoss Loss;
    std::optional<std::string> Said;
  } steps[] = {
      {0ms, {0, 0}, std::nullopt},
      {100ms, {3, 0}, "lost 3 datagrams so far (system receive buffer full: 3, program queue full: 0)"},
      {600ms, {5, 2}, std::nullopt},  // grew, but within the interval of the last report
      {1100ms, {5, 2}, "lost 7 datagrams so far (system receive buffer full: 5, program queue full: 2)"},
      {5000ms, {5, 2}, std::nullopt},  // no longer growing: nothing to tell
      {5001ms, {5, 3}, "lost 8 datagrams so far (system receive buffer full: 5, program queue full: 3)"},
  };
  for (const auto& step : steps) EXPECT_EQ(reporter.Report(step.Loss, start + step.At), step.Said) << step.At.count();
}

TEST(LossReporter, OneLostDatagramIsSingular) {
  TLossReporter reporter;
  EXPECT_EQ(reporter.Report({0, 1}, TLossReporter::TTime{}),
            "lost 1 datagram so far (system receive buffer full: 0, program queue full: 1)");
}

}  // namespace
