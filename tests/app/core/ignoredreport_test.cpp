// How ignored datagrams are told: the counts by reason, and --show-ignored's lines, which a flood
// cannot multiply.
#include "app/core/ignoredreport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(IgnoredCounts, ByReasonNamesOnlyTheReasonsThatOccurredInTheirOrder) {
  TIgnoredCounts counts;
  EXPECT_EQ(counts.Total(), 0u);
  EXPECT_EQ(counts.ByReason(), "");
  counts.Add(TIgnoreReason::OtherEnterprise);
  counts.Add(TIgnoreReason::Undecodable);
  counts.Add(TIgnoreReason::OtherEnterprise);
  EXPECT_EQ(counts.Total(), 3u);
  EXPECT_EQ(counts.ByReason(), "1 not decodable, 2 of another enterprise");
  counts.Add(TIgnoreReason::SecurityCheck);
  counts.Add(TIgnoreReason::NotAccepted);
  EXPECT_EQ(counts.ByReason(), "1 not decodable, 1 failed the security check, 1 not accepted, 2 of another enterprise");
}

TEST(IgnoredReporter, PrintsALineEachUpToTheIntervalsShareThenCountsTheRest) {
  TIgnoredReporter reporter;
  const TIgnoredReporter::TTime start{};
  std::tm time{};
  time.tm_year = 126;
  time.tm_mon = 11;
  time.tm_mday = 17;
  time.tm_hour = 9;
  time.tm_min = 5;
  const std::string detail = "SNMPv2c SNMPv2-Trap", sender = "::1";
  const TIgnoredDatagram ignored{TIgnoreReason::NotAccepted, detail, sender, time};
  const std::string line = "ignored 2026-12-17 09:05:00 from ::1 (not accepted: SNMPv2c SNMPv2-Trap)";

  std::vector<std::string> said;
  for (uint32_t i = 0; i < TIgnoredReporter::LinesPerInterval + 5; ++i) {
    const std::vector<std::string> lines = reporter.Report(ignored, start + 10ms * i);
    said.insert(said.end(), lines.begin(), lines.end());
  }
  ASSERT_EQ(said.size(), TIgnoredReporter::LinesPerInterval);
  EXPECT_EQ(said.front(), line);
  // Within the interval nothing more; once it is over, the count of what was held back.
  EXPECT_EQ(reporter.Flush(start + 999ms), std::nullopt);
  EXPECT_EQ(reporter.Flush(start + 1000ms), "5 more ignored datagrams not shown");
  EXPECT_EQ(reporter.Flush(start + 5000ms), std::nullopt);
  // A new interval prints again, and the end tells what its own interval held back.
  EXPECT_EQ(reporter.Report(ignored, start + 6s), std::vector<std::string>{line});
  const TIgnoredDatagram undecodable{TIgnoreReason::Undecodable, std::string(), sender, time};
  EXPECT_EQ(reporter.Report(undecodable, start + 6s).front(), "ignored 2026-12-17 09:05:00 from ::1 (not decodable)");
  EXPECT_EQ(reporter.Flush(start + 6s, true), std::nullopt);  // nothing held back
}

}  // namespace
