/*
 * Turns command-line text into durations, sizes and points in time, and refuses what it cannot
 * read with a one-line reason instead of an exception. Durations and sizes share one
 * overflow-checked digit reader, while dates are cut into fixed-width fields and then checked
 * against the calendar. ParseTimePoint joins the two: it chooses by the text's shape, subtracts a
 * duration from the given now, or passes a parsed local time to the converter it was handed.
 * Nothing here keeps state between calls.
 */
#include "app/history/historyarguments.h"

#include <ctime>
#include <limits>

namespace {

constexpr int64_t MicrosecondsPerSecond = 1'000'000;

template <class T>
TParsed<T> Refused(std::string_view Text, const std::string& Why) {
  return {std::nullopt, std::string(1, '"').append(Text).append("\": ").append(Why)};
}

// Compares ranges itself, so unlike std::isdigit it ignores the locale and accepts a negative
// char.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole number the digits at the start of Text make, and how many digits there were; nothing
// when there are none, or when the number exceeds Max (Digits then counts them all the same).
std::optional<uint64_t> LeadingNumber(std::string_view Text, size_t& Digits, uint64_t Max) {
  uint64_t value = 0;
  bool within = true;
  for (Digits = 0; Digits < Text.size() && IsDigit(Text[Digits]); ++Digits) {
    const auto digit = static_cast<uint64_t>(Text[Digits] - '0');
    // Tests value * 10 + digit <= Max without computing the product, which could wrap. With Max 25
    // and value 2, digit 5 gives (25 - 5) / 10 = 2 and passes, while digit 6 gives 1 and fails.
    // Max must be at least 9, or the subtraction itself wraps.
    within = within && value <= (Max - digit) / 10;
    if (within) value = value * 10 + digit;
  }
  if (Digits == 0 || !within) return std::nullopt;
  return value;
}

// A field of exactly Width digits at At, or -1.
int Field(std::string_view Text, size_t At, size_t Width) {
  // Text too short for the field gives -1 as well, so a caller may ask for fields before it has
  // checked the length.
  if (At + Width > Text.size()) return -1;
  int value = 0;
  for (size_t i = At; i < At + Width; ++i) {
    if (!IsDigit(Text[i])) return -1;
    value = value * 10 + (Text[i] - '0');
  }
  return value;
}

const char* const DurationForms = "a duration is a whole number and s, m, h, d or w (90s, 15m, 2h, 30d, 1w)";
const char* const DateForms = "a local date and time is 2026-12-18, 2026-12-18T02:15 or 2026-12-18 02:15:00";

}  // namespace

TParsed<std::chrono::seconds> ParseDuration(std::string_view Text) {
  struct TUnit {
    char Letter;
    int64_t Seconds;
  };
  static constexpr TUnit Units[] = {{'s', 1}, {'m', 60}, {'h', 3600}, {'d', 86400}, {'w', 7 * 86400}};
  if (Text.empty()) return Refused<std::chrono::seconds>(Text, DurationForms);
  const TUnit* unit = nullptr;
  for (const TUnit& u : Units)
    if (Text.back() == u.Letter) unit = &u;
  if (!unit) return Refused<std::chrono::seconds>(Text, DurationForms);
  // At most what microseconds since 1970 can count back.
  const auto max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / MicrosecondsPerSecond / unit->Seconds);
  size_t digits = 0;
  const std::string_view number = Text.substr(0, Text.size() - 1);
  const std::optional<uint64_t> count = LeadingNumber(number, digits, max);
  // The shape is judged before the size, since count is empty for both failures. Comparing digits
  // with the whole length refuses "1.5h", "-2h" and "2 h".
  if (digits == 0 || digits != number.size()) return Refused<std::chrono::seconds>(Text, DurationForms);
  if (!count) return Refused<std::chrono::seconds>(Text, "too long a duration");
  if (*count == 0) return Refused<std::chrono::seconds>(Text, "a duration must be more than zero");
  return {std::chrono::seconds(static_cast<int64_t>(*count) * unit->Seconds), {}};
}

TParsed<uint64_t> ParseSize(std::string_view Text) {
  struct TUnit {
    std::string_view Name;
    uint64_t Bytes;
  };
  // The empty name matches a bare number. Names are compared exactly, so "mb" is refused.
  static constexpr TUnit Units[] = {
      {"", 1},
      {"B", 1},
      {"kB", 1000},
      {"KB", 1000},
      {"MB", 1000'000},
      {"GB", 1000'000'000},
      {"TB", 1000'000'000'000},
      {"KiB", uint64_t{1} << 10},
      {"MiB", uint64_t{1} << 20},
      {"GiB", uint64_t{1} << 30},
      {"TiB", uint64_t{1} << 40},
  };
  const char* const forms = "a size is a whole number of bytes, alone or with B, kB, MB, GB, TB, KiB, MiB, GiB or TiB";
  size_t digits = 0;
  const std::optional<uint64_t> count = LeadingNumber(Text, digits, std::numeric_limits<uint64_t>::max());
  if (digits == 0) return Refused<uint64_t>(Text, forms);
  const std::string_view name = Text.substr(digits);
  for (const TUnit& unit : Units) {
    if (name != unit.Name) continue;
    // Tested only once the unit is known, so that an overlong number with an unknown unit is
    // answered with the accepted forms.
    if (!count) return Refused<uint64_t>(Text, "too large a size");
    if (*count == 0) return Refused<uint64_t>(Text, "a size must be more than zero");
    // For TiB the quotient is 16777215: that many still fit, and 16777216TiB, exactly 2^64 bytes,
    // is refused.
    if (*count > std::numeric_limits<uint64_t>::max() / unit.Bytes) return Refused<uint64_t>(Text, "too large a size");
    return {*count * unit.Bytes, {}};
  }
  return Refused<uint64_t>(Text, forms);
}

TParsed<TLocalDateTime> ParseLocalDateTime(std::string_view Text) {
  TLocalDateTime time;
  time.Year = Field(Text, 0, 4);
  time.Month = Field(Text, 5, 2);
  time.Day = Field(Text, 8, 2);
  // The length test must come first, as it guards the indexing after it.
  if (Text.size() < 10 || Text[4] != '-' || Text[7] != '-' || time.Year < 0 || time.Month < 0 || time.Day < 0)
    return Refused<TLocalDateTime>(Text, DateForms);
  if (Text.size() > 10) {
    // Then the time: T or a space, HH:MM, and :SS or not.
    if ((Text[10] != 'T' && Text[10] != ' ') || (Text.size() != 16 && Text.size() != 19) || Text[13] != ':' ||
        (Text.size() == 19 && Text[16] != ':'))
      return Refused<TLocalDateTime>(Text, DateForms);
    time.Hour = Field(Text, 11, 2);
    time.Minute = Field(Text, 14, 2);
    time.Second = Text.size() == 19 ? Field(Text, 17, 2) : 0;
    if (time.Hour < 0 || time.Minute < 0 || time.Second < 0) return Refused<TLocalDateTime>(Text, DateForms);
  }
  using namespace std::chrono;
  // Two digits can still name no day: 2026-02-30 and 2026-13-01 get this far and are refused here.
  if (!year_month_day(year(time.Year), month(static_cast<unsigned>(time.Month)), day(static_cast<unsigned>(time.Day)))
           .ok())
    return Refused<TLocalDateTime>(Text, "no such date");
  if (time.Hour > 23 || time.Minute > 59 || time.Second > 59)
    return Refused<TLocalDateTime>(Text, "no such time of day");
  return {time, {}};
}

std::optional<int64_t> LocalToUtcSeconds(const TLocalDateTime& Local) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11.
  local.tm_year = Local.Year - 1900;
  local.tm_mon = Local.Month - 1;
  local.tm_mday = Local.Day;
  local.tm_hour = Local.Hour;
  local.tm_min = Local.Minute;
  local.tm_sec = Local.Second;
  local.tm_isdst = -1;  // the rules decide whether summer time applies
  const std::time_t utc = std::mktime(&local);
  if (utc == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(utc);
}

TParsed<int64_t> ParseTimePoint(std::string_view Text, int64_t NowUs, const TLocalToUtc& LocalToUtc) {
  // A date begins with its four-digit year and a dash; anything else is taken for a duration.
  if (Text.size() < 5 || Text[4] != '-') {
    const TParsed<std::chrono::seconds> duration = ParseDuration(Text);
    // The date forms are added only when the text had no duration's shape; "0h" keeps its own
    // reason alone.
    if (!duration.Value)
      return {std::nullopt, duration.Error + (duration.Error.ends_with(DurationForms) ? std::string("; or ") + DateForms
                                                                                      : std::string())};
    const int64_t back = duration.Value->count() * MicrosecondsPerSecond;
    // Compares before subtracting, because NowUs - back could fall below the smallest int64_t when
    // NowUs is negative.
    if (NowUs < std::numeric_limits<int64_t>::min() + back) return Refused<int64_t>(Text, "too long a duration");
    return {NowUs - back, {}};
  }
  const TParsed<TLocalDateTime> local = ParseLocalDateTime(Text);
  if (!local.Value) return {std::nullopt, local.Error};
  const std::optional<int64_t> utc = LocalToUtc(*local.Value);
  if (!utc) return Refused<int64_t>(Text, "not a time this system's time zone rules can place");
  return {*utc * MicrosecondsPerSecond, {}};
}
