/*
 * Formats a local time as code page 1252 text and keeps the last result, so that calls within the
 * same second format it once.
 */
#include "app/datetimetext.h"

#include "app/codepage1252.h"

namespace {
std::string Format(const char* format, const std::tm& t) {
  char text[128];
  // A text that does not fit gives n = 0, hence an empty string.
  const size_t n = std::strftime(text, sizeof text, format, &t);
  return LocaleTextToCp1252(std::string(text, n));
}
}  // namespace

std::string DateTimeText(const std::tm& LocalTime) {
  std::string text = Format("%x", LocalTime);
  if (LocalTime.tm_hour != 0 || LocalTime.tm_min != 0 || LocalTime.tm_sec != 0)
    text += " " + Format("%X", LocalTime);
  return text;
}

const std::string& TDateTimeTexts::TextOf(const std::tm& LocalTime) {
  // tm_isdst tells apart the two passes through an hour repeated when clocks go back.
  const auto same = [](const std::tm& a, const std::tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
           a.tm_mon == b.tm_mon && a.tm_year == b.tm_year && a.tm_isdst == b.tm_isdst;
  };
  if (!FKept || !same(LocalTime, FTime)) {
    FText = DateTimeText(LocalTime);
    FTime = LocalTime;
    FKept = true;
  }
  // The next call with a different time overwrites the text referred to.
  return FText;
}

std::tm TSystemClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}
