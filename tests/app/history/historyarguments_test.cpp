// The history's values on the command line: durations, local dates and times, sizes, and the
// points in time --since and --until take; each refusal says what was wrong.
#include "app/history/historyarguments.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::seconds;

// An empty Part is found in any Text, so the tests ask this only of refused rows, where a reason
// is given.
bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// Digits are read as a plain decimal number, so leading zeros count for nothing: "007m" is 7 * 60
// = 420 seconds. Signs, fractions, spaces, capital units and anything after the unit are refused.
TEST(HistoryArguments, Durations) {
  const struct {
    const char* Text;
    // Zero can mark a refusal because a duration of zero is itself refused, so no accepted row
    // needs it.
    int64_t Seconds;  // 0: refused
    const char* Error;
  } cases[] = {
      {"90s", 90, ""},
      {"15m", 900, ""},
      {"2h", 7200, ""},
      {"30d", 2'592'000, ""},
      {"1w", 604'800, ""},
      {"007m", 420, ""},
      {"9223372036854s", 9'223'372'036'854, ""},  // the most microseconds can count
      {"9223372036855s", 0, "too long a duration"},
      {"99999999999999999999999w", 0, "too long a duration"},
      {"0d", 0, "a duration must be more than zero"},
      {"", 0, "a duration is a whole number and s, m, h, d or w"},
      {"30", 0, "a duration is"},
      {"d", 0, "a duration is"},
      {"30D", 0, "a duration is"},
      {"1.5h", 0, "a duration is"},
      {"-2h", 0, "a duration is"},
      {"+2h", 0, "a duration is"},
      {" 2h", 0, "a duration is"},
      {"2 h", 0, "a duration is"},
      {"2hm", 0, "a duration is"},
  };
  for (const auto& c : cases) {
    const TParsed<seconds> parsed = ParseDuration(c.Text);
    if (c.Seconds != 0) {
      // Value is compared without being dereferenced, so a text wrongly refused fails here with
      // its error shown.
      EXPECT_EQ(parsed.Value, seconds(c.Seconds)) << c.Text << ": " << parsed.Error;
    } else {
      EXPECT_FALSE(parsed.Value) << c.Text;
      // The reason must come straight after the quoted text and a colon, as in "30D": a duration
      // is. Only its beginning need be given, which is why most rows stop at the words that tell
      // one kind of refusal from another.
      EXPECT_TRUE(Contains(parsed.Error, "\"" + std::string(c.Text) + "\": " + c.Error)) << parsed.Error;
    }
  }
}

// KiB, MiB, GiB and TiB are powers of 1024, while kB, KB, MB and TB are powers of 1000. The upper
// bound is tried both ways: 2^64 written out in digits, and 16777216TiB, which is 2^24 * 2^40 =
// 2^64, where the number fits and only the multiplication overflows.
TEST(HistoryArguments, Sizes) {
  const struct {
    const char* Text;
    // As with durations, a size of zero is refused, which frees 0 to mark the refused rows.
    uint64_t Bytes;  // 0: refused
    const char* Error;
  } cases[] = {
      {"1000000", 1'000'000, ""},
      {"1GiB", uint64_t{1} << 30, ""},
      {"500MiB", uint64_t{500} << 20, ""},
      {"100MB", 100'000'000, ""},
      {"64KiB", 65'536, ""},
      {"64kB", 64'000, ""},
      {"64KB", 64'000, ""},
      {"2TiB", uint64_t{2} << 40, ""},
      {"3TB", 3'000'000'000'000, ""},
      {"512B", 512, ""},
      {"18446744073709551615", UINT64_MAX, ""},
      {"18446744073709551616", 0, "too large a size"},
      {"16777216TiB", 0, "too large a size"},
      {"0", 0, "a size must be more than zero"},
      {"0GiB", 0, "a size must be more than zero"},
      {"", 0, "a size is a whole number of bytes"},
      {"GiB", 0, "a size is"},
      {"1gib", 0, "a size is"},
      {"1mb", 0, "a size is"},
      {"1 GiB", 0, "a size is"},
      {"1.5GiB", 0, "a size is"},
      {"-1", 0, "a size is"},
  };
  for (const auto& c : cases) {
    const TParsed<uint64_t> parsed = ParseSize(c.Text);
    if (c.Bytes != 0) {
      EXPECT_EQ(parsed.Value, c.Bytes) << c.Text << ": " << parsed.Error;
    } else {
      EXPECT_FALSE(parsed.Value) << c.Text;
      EXPECT_TRUE(Contains(parsed.Error, "\"" + std::string(c.Text) + "\": " + c.Error)) << parsed.Error;
    }
  }
}

// The form is judged apart from the ranges: "T24:00" has the right form and is no such time of
// day, while "T2:15" lacks a digit and gets the description of the form. February 29 passes in
// 2028 but not in 2100, a century year not divisible by 400.
TEST(HistoryArguments, LocalDatesAndTimes) {
  const struct {
    const char* Text;
    // A missing time is given by nullopt, since midnight is an accepted value with zeros in it.
    std::optional<TLocalDateTime> Time;
    const char* Error;
  } cases[] = {
      {"2026-12-18", TLocalDateTime{2026, 12, 18, 0, 0, 0}, ""},
      {"2026-12-18T02:15", TLocalDateTime{2026, 12, 18, 2, 15, 0}, ""},
      {"2026-12-18 02:15", TLocalDateTime{2026, 12, 18, 2, 15, 0}, ""},
      {"2026-12-18 02:15:09", TLocalDateTime{2026, 12, 18, 2, 15, 9}, ""},
      {"2026-12-18T23:59:59", TLocalDateTime{2026, 12, 18, 23, 59, 59}, ""},
      {"2028-02-29", TLocalDateTime{2028, 2, 29, 0, 0, 0}, ""},
      {"2026-02-29", std::nullopt, "no such date"},
      {"2100-02-29", std::nullopt, "no such date"},
      {"2026-13-01", std::nullopt, "no such date"},
      {"2026-04-31", std::nullopt, "no such date"},
      {"2026-00-10", std::nullopt, "no such date"},
      {"2026-12-18T24:00", std::nullopt, "no such time of day"},
      {"2026-12-18T02:60", std::nullopt, "no such time of day"},
      {"2026-12-18T02:15:60", std::nullopt, "no such time of day"},
      {"2026-12-18T2:15", std::nullopt, "a local date and time is"},
      {"2026-12-18T02", std::nullopt, "a local date and time is"},
      {"2026-12-18T02:15:0", std::nullopt, "a local date and time is"},
      {"2026-12-18x02:15", std::nullopt, "a local date and time is"},
      {"2026-12-18T02:15Z", std::nullopt, "a local date and time is"},
      {"2026-1-18", std::nullopt, "a local date and time is"},
      {"26-12-18", std::nullopt, "a local date and time is"},
      {"2026/12/18", std::nullopt, "a local date and time is"},
      {"", std::nullopt, "a local date and time is"},
  };
  for (const auto& c : cases) {
    const TParsed<TLocalDateTime> parsed = ParseLocalDateTime(c.Text);
    // Both sides may be empty, so this one comparison covers accepted and refused rows alike.
    EXPECT_EQ(parsed.Value, c.Time) << c.Text << ": " << parsed.Error;
    if (!c.Time) {
      EXPECT_TRUE(Contains(parsed.Error, "\"" + std::string(c.Text) + "\": " + c.Error)) << parsed.Error;
    }
  }
}

// A time point is a duration back from now or a local date and time, placed by the rules given.
TEST(HistoryArguments, TimePoints) {
  // Microseconds since 1970 began in UTC, the unit of the expected results too.
  const int64_t now = 1'797'560'130'000'000;  // 2026-12-18 02:15:30 UTC
  // A zone one hour ahead of UTC, whatever the date.
  const TLocalToUtc oneHourAhead = [](const TLocalDateTime& local) -> std::optional<int64_t> {
    using namespace std::chrono;
    // Turns the calendar date into a count of days since 1970-01-01.
    const sys_days date = year_month_day(year(local.Year), month(static_cast<unsigned>(local.Month)),
                                         day(static_cast<unsigned>(local.Day)));
    // UTC is an hour behind this zone, hence Hour - 1. At local midnight that is -1, which the sum
    // carries into the day before: 2026-12-18 00:00 becomes 23:00 UTC on the 17th, 3 h 15 min 30 s
    // before now. Dividing by one second leaves a plain number of seconds, so rules answer in
    // seconds although the parsed point is in microseconds.
    return (date.time_since_epoch() + hours(local.Hour - 1) + minutes(local.Minute) + seconds(local.Second)) /
           seconds(1);
  };
  // Rules that can place no local time at all, so even a valid date is refused.
  const TLocalToUtc nowhere = [](const TLocalDateTime&) { return std::nullopt; };
  const struct {
    const char* Text;
    const TLocalToUtc& Rules;
    std::optional<int64_t> Us;
    const char* Error;
  } cases[] = {
      {"2h", oneHourAhead, now - 7'200'000'000, ""},
      {"30d", oneHourAhead, now - int64_t{2'592'000} * 1'000'000, ""},
      {"2026-12-18T03:15:30", oneHourAhead, now, ""},
      {"2026-12-18", oneHourAhead, now - (3 * 3600 + 15 * 60 + 30) * int64_t{1'000'000}, ""},
      {"2026-12-18", nowhere, std::nullopt, "not a time this system's time zone rules can place"},
      {"2026-12-32", oneHourAhead, std::nullopt, "no such date"},
      {"yesterday", oneHourAhead, std::nullopt,
       "a duration is a whole number and s, m, h, d or w (90s, 15m, 2h, 30d, 1w); or a local date and time is"},
  };
  for (const auto& c : cases) {
    const TParsed<int64_t> parsed = ParseTimePoint(c.Text, now, c.Rules);
    EXPECT_EQ(parsed.Value, c.Us) << c.Text << ": " << parsed.Error;
    if (!c.Us) {
      // A text like neither form is told both of them, as "yesterday" shows, whereas "2026-12-32"
      // is told only what is wrong with its date.
      EXPECT_TRUE(Contains(parsed.Error, "\"" + std::string(c.Text) + "\": " + c.Error)) << parsed.Error;
    }
  }
}

}  // namespace
