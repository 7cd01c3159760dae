// The row the history store keeps of a shown trap: its time in UTC whatever the local zone, its
// fields, its JSON and its entry as shown.
#include "app/core/historyoutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "app/core/trapjson.h"

namespace {

// Sets the local time zone for a test, and puts back the one before.
class TTimeZone {
 public:
  explicit TTimeZone(const char* Zone) {
    if (const char* before = std::getenv("TZ")) FBefore = before;
    setenv("TZ", Zone, 1);
    tzset();
  }
  ~TTimeZone() {
    if (FBefore)
      setenv("TZ", FBefore->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> FBefore;
};

TEST(HistoryRowOf, KeepsTheUtcTimeItsFieldsJsonAndEntry) {
  // 2026-07-01 12:00:00 UTC, in zones ahead of UTC, behind it, in summer time and not.
  constexpr std::time_t utc = 1'782'907'200;
  const struct {
    const char* Zone;
    int32_t OffsetMinutes;
  } zones[] = {{"UTC0", 0}, {"CET-1CEST,M3.5.0,M10.5.0/3", 120}, {"EST5EDT,M3.2.0,M11.1.0", -240}, {"IST-5:30", 330}};
  for (const auto& zone : zones) {
    SCOPED_TRACE(zone.Zone);
    const TTimeZone timeZone(zone.Zone);
    TTrap trap;
    localtime_r(&utc, &trap.Time);
    trap.Sender = "::1";
    trap.Agent = "10.0.0.5";
    trap.Version = 1;
    trap.Pdu = TPduKind::SnmpV2Trap;
    trap.Enterprise = "1.3.6.1.4.1.8743.1.3";
    trap.Generic = 6;
    trap.Specific = 3;
    trap.UpTime = 4'000'000'000;
    trap.Family = "Velmora";
    trap.Name = "Running";
    trap.AddBinding("1.3.6.1.4.1.8743.1.3.2.3", 4, "caf\xe9");
    TDisplayEntry entry;
    entry.Append("07/01/26 12:00:00\tTrap!\r\n\tMessage: caf\xe9");

    const THistoryRow row = HistoryRowOf({trap, entry});
    EXPECT_EQ(row.ReceivedUs, int64_t{utc} * 1'000'000);
    EXPECT_EQ(row.UtcOffsetMinutes, zone.OffsetMinutes);
    EXPECT_EQ(row.Sender, "::1");
    EXPECT_EQ(row.Agent, "10.0.0.5");
    EXPECT_EQ(row.Version, "2c");
    EXPECT_EQ(row.PduKind, "v2trap");
    EXPECT_EQ(row.Enterprise, "1.3.6.1.4.1.8743.1.3");
    EXPECT_EQ(row.Generic, 6);
    EXPECT_EQ(row.Specific, 3);
    EXPECT_EQ(row.UptimeTicks, 4'000'000'000u);
    EXPECT_EQ(row.Family, "Velmora");
    EXPECT_EQ(row.TrapName, "Running");
    EXPECT_EQ(row.Json, TrapJson(trap));
    EXPECT_EQ(row.EntryText, entry.Text());
  }
}

}  // namespace
