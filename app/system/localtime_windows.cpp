/*
 * Formats times with the Windows user's regional settings, starting from the C library's std::tm.
 * The fields are first moved into a SYSTEMTIME, and the UTF-16 result is then narrowed to code
 * page 1252; a failed format gives an empty text.
 */
#include <windows.h>

#include "app/system/codepage1252.h"
#include "app/system/localtime.h"

namespace {

SYSTEMTIME SystemTimeOf(const std::tm& t) {
  SYSTEMTIME st{};
  // std::tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
  st.wYear = static_cast<WORD>(t.tm_year + 1900);
  st.wMonth = static_cast<WORD>(t.tm_mon + 1);
  st.wDay = static_cast<WORD>(t.tm_mday);
  st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
  st.wHour = static_cast<WORD>(t.tm_hour);
  st.wMinute = static_cast<WORD>(t.tm_min);
  st.wSecond = static_cast<WORD>(t.tm_sec);
  return st;
}

// Formatted in UTF-16 and brought into code page 1252 whatever the system's ANSI code page is,
// so that an entry's text is the same bytes everywhere.
std::string Cp1252Of(const wchar_t* text) {
  std::string out;
  for (; *text != 0; ++text) out += Cp1252FromUnicode(static_cast<char32_t>(*text)).value_or('?');
  return out;
}

}  // namespace

std::string ShortDateText(const std::tm& LocalTime) {
  const SYSTEMTIME st = SystemTimeOf(LocalTime);
  wchar_t text[128];
  if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128) == 0) return {};
  return Cp1252Of(text);
}

std::string LongTimeText(const std::tm& LocalTime) {
  const SYSTEMTIME st = SystemTimeOf(LocalTime);
  wchar_t text[128];
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, 128) == 0) return {};
  return Cp1252Of(text);
}

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

// Reads the same clock fields once as UTC and once as local time. At two hours ahead, 12:00 is
// 12:00 UTC in the first reading and 10:00 UTC in the second, giving 7200.
long UtcOffsetSeconds(const std::tm& LocalTime) {
  std::tm asLocal = LocalTime;
  // Two copies, as both conversions may rewrite the fields they are given.
  std::tm asUtc = LocalTime;
  return static_cast<long>(_mkgmtime(&asUtc) - std::mktime(&asLocal));
}
