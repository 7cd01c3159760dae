// The local date-time text of a display entry.
#pragma once

#include <ctime>
#include <string>

// The user's short date, a space and the long time, midnight included.
std::string DateTimeText(const std::tm& LocalTime);

// The local time as RFC 3339 (ISO 8601) gives it, with its UTC offset: "2026-12-17T10:15:30+01:00".
std::string IsoTime(const std::tm& LocalTime);

// DateTimeText of the last time asked for, kept: traps arrive by the thousand a second in a storm,
// and formatting by the locale costs more than all the rest of an entry.
class TDateTimeTexts {
 public:
  const std::string& TextOf(const std::tm& LocalTime);

 private:
  std::tm FTime{};
  std::string FText;
  bool FKept = false;
};
