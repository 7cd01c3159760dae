// The local date-time text of a display entry.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

// The user's short date, then, unless the time is exactly midnight, a space and the long time.
std::string DateTimeText(const std::tm& LocalTime);

// The system's parts. The user's short date and long time as code page 1252 text like the rest of
// an entry: %x and %X in the LC_TIME locale (the mains call setlocale for LC_TIME and LC_CTYPE
// once at start), or the Windows user's regional formats.
std::string ShortDateText(const std::tm& LocalTime);
std::string LongTimeText(const std::tm& LocalTime);
// The local time now.
std::tm LocalTimeNow();
// How far LocalTime is ahead of UTC, in seconds.
long UtcOffsetSeconds(const std::tm& LocalTime);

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

// Where the polling cycle reads the time: the local time that dates an entry, and a time that only
// goes forward, which bounds how long one cycle receives. Tests give fixed ones.
class TClock {
 public:
  virtual ~TClock() = default;
  virtual std::tm Now() = 0;
  virtual std::chrono::steady_clock::time_point Monotonic() = 0;
};

// The system's clocks.
class TSystemClock : public TClock {
 public:
  std::tm Now() override;
  std::chrono::steady_clock::time_point Monotonic() override { return std::chrono::steady_clock::now(); }
};
