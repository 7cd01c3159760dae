#include "app/core/datetimetext.h"

#include "app/system/localtime.h"

std::string DateTimeText(const std::tm& LocalTime) {
  std::string text = ShortDateText(LocalTime);
  if (LocalTime.tm_hour != 0 || LocalTime.tm_min != 0 || LocalTime.tm_sec != 0) text += " " + LongTimeText(LocalTime);
  return text;
}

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
