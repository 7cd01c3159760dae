// The local time and how this system's user writes it.
#pragma once

#include <ctime>
#include <string>

// The user's short date and long time as code page 1252 text like the rest of an entry: %x and %X
// in the LC_TIME locale (the mains call setlocale for LC_TIME and LC_CTYPE once at start), or the
// Windows user's regional formats.
std::string ShortDateText(const std::tm& LocalTime);
std::string LongTimeText(const std::tm& LocalTime);
// The local time now.
std::tm LocalTimeNow();
// How far LocalTime is ahead of UTC, in seconds.
long UtcOffsetSeconds(const std::tm& LocalTime);
