// The local date-time text of a display entry.
#pragma once

#include <ctime>
#include <string>

// The user's short date, a space and the long time, midnight included.
std::string DateTimeText(const std::tm& LocalTime);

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
