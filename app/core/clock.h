// Where the polling cycle reads the time: the local time that dates an entry, and a time that only
// goes forward, which bounds how long one cycle receives. Tests give fixed ones.
#pragma once

#include <chrono>
#include <ctime>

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
