/*
 * Formats times through the C library's locale and brings the result into code page 1252.
 */
#include "app/system/localtime.h"
#include "app/system/codepage1252.h"

namespace {

std::string Format(const char* format, const std::tm& t) {
  char text[128];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  const size_t n = std::strftime(text, sizeof text, format, &t);
  return LocaleTextToCp1252(std::string(text, n));
}

}  // namespace

std::string ShortDateText(const std::tm& LocalTime) { return Format("%x", LocalTime); }

std::string LongTimeText(const std::tm& LocalTime) { return Format("%X", LocalTime); }

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Filled in by localtime_r, daylight saving included.
long UtcOffsetSeconds(const std::tm& LocalTime) { return LocalTime.tm_gmtoff; }
