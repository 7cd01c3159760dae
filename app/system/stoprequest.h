// The user's request to end the console: Ctrl+C, SIGTERM from a service manager, or SIGHUP when
// the terminal goes; on Windows Ctrl+C, Ctrl+Break or the console window closing. The request waits while a cycle runs
// and is seen at the next wait, so a cycle is never cut off half-way.
#pragma once

#include <chrono>

class TStopRequest {
 public:
  // From now on the request is held for WaitUntil instead of ending the process.
  TStopRequest();
  // Tells a system that waits for the program to end that it has (Windows' console close).
  ~TStopRequest();
  TStopRequest(const TStopRequest&) = delete;
  TStopRequest& operator=(const TStopRequest&) = delete;

  // Waits until Due or until the request comes; true when it came.
  bool WaitUntil(std::chrono::steady_clock::time_point Due);
};
