/*
 * Turns broken-down local times into text, by the user's locale or as RFC 3339. TextOf keeps its
 * last result and reformats only when the time differs.
 */
#include "app/core/datetimetext.h"

#include <cstdio>
#include <cstdlib>

#include "app/system/localtime.h"

std::string DateTimeText(const std::tm& LocalTime) { return ShortDateText(LocalTime) + " " + LongTimeText(LocalTime); }

// The reference is to the kept text, which the next call with another time overwrites.
const std::string& TDateTimeTexts::TextOf(const std::tm& LocalTime) {
  const auto same = [](const std::tm& a, const std::tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
           a.tm_mon == b.tm_mon && a.tm_year == b.tm_year && a.tm_isdst == b.tm_isdst;
  };
  if (!FKept || !same(LocalTime, FTime)) {
    FText = DateTimeText(LocalTime);
    FTime = LocalTime;
    FKept = true;
  }
  return FText;
}

std::string IsoTime(const std::tm& LocalTime) {
  char text[40];
  // In minutes; the sign is written apart from the absolute values, so -30 gives "-00:30", where a
  // signed hour of 0 would lose it.
  const long offset = UtcOffsetSeconds(LocalTime) / 60;
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &LocalTime);
  std::snprintf(text + n, sizeof text - n, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 60,
                std::labs(offset) % 60);
  return text;
}
