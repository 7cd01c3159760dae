// The history's values as the command line gives them: durations ("30d"), local dates and times
// ("2026-12-18T02:15") and sizes ("1GiB"). Pure functions, but for the system's time zone rules,
// which LocalToUtcSeconds reads and the others are given.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A value read from Text, or why Text is none: one line that quotes it.
template <class T>
struct TParsed {
  std::optional<T> Value;
  std::string Error;
};

// A duration: a whole number and its unit, s (seconds), m (minutes), h (hours), d (days) or w
// (weeks): "90s", "15m", "2h", "30d", "1w". More than zero, and short enough to be counted in
// microseconds.
TParsed<std::chrono::seconds> ParseDuration(std::string_view Text);

// A size in bytes: a whole number alone, or with B, kB (or KB), MB, GB, TB (powers of 1000) or
// KiB, MiB, GiB, TiB (powers of 1024): "1000000", "100MB", "500MiB", "1GiB". More than zero.
TParsed<uint64_t> ParseSize(std::string_view Text);

// A date and a time of day, as a clock on the wall shows them.
struct TLocalDateTime {
  int Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
  bool operator==(const TLocalDateTime&) const = default;
};

// "2026-12-18" (its midnight), "2026-12-18T02:15" or "2026-12-18 02:15", with ":00" seconds or
// without: a real date of the calendar, a time of day from 00:00:00 to 23:59:59.
TParsed<TLocalDateTime> ParseLocalDateTime(std::string_view Text);

// The UTC time, in seconds since 1970, of a local date and time, by the system's time zone rules
// (mktime: a time that a change to summer time skips or repeats is taken as they decide);
// nothing where they give none.
std::optional<int64_t> LocalToUtcSeconds(const TLocalDateTime& Local);
using TLocalToUtc = std::function<std::optional<int64_t>(const TLocalDateTime&)>;

// A point in time, as --since and --until take it: a duration back from NowUs ("2h": two hours
// ago) or a local date and time. UTC microseconds since 1970.
TParsed<int64_t> ParseTimePoint(std::string_view Text, int64_t NowUs,
                                const TLocalToUtc& LocalToUtc = LocalToUtcSeconds);
