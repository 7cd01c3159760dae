// How long a test or benchmark waits for something it expects to happen: far longer than it takes
// on a loaded machine, so that the wait ends a run only when the thing never comes. Tests wait on
// events, they never sleep for a fixed time.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

inline constexpr std::chrono::milliseconds kEventWait{30000};
inline constexpr int32_t kEventWaitMs = static_cast<int32_t>(kEventWait.count());

// Polls a condition until it holds or the deadline passes; true when it held.
template <class TCondition>
bool WaitUntil(TCondition condition, std::chrono::milliseconds timeout = kEventWait) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
