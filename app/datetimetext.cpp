#include "app/datetimetext.h"

#include "app/codepage1252.h"

namespace {
std::string Format(const char* format, const std::tm& t) {
  char text[128];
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

std::tm TSystemClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}
