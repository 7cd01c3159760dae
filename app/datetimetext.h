// The local date-time text of a display entry.
#pragma once

#include <ctime>
#include <string>

// The user's short date (%x), then, unless the time is exactly midnight, a space and the long
// time (%X), both in the LC_TIME locale, as code page 1252 text like the rest of an entry (the
// mains call setlocale for LC_TIME and LC_CTYPE once at start).
std::string DateTimeText(const std::tm& LocalTime);

// Where the polling cycle reads the local time; tests give a fixed one.
class TClock {
 public:
  virtual ~TClock() = default;
  virtual std::tm Now() = 0;
};

// The system's local time.
class TSystemClock : public TClock {
 public:
  std::tm Now() override;
};
