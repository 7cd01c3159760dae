// How long a test or benchmark waits for something it expects to happen: far longer than it takes
// on a loaded machine, so that the wait ends a run only when the thing never comes. Tests wait on
// events, they never sleep for a fixed time.
#pragma once

#include <chrono>
#include <cstdint>

inline constexpr std::chrono::milliseconds kEventWait{30000};
inline constexpr int32_t kEventWaitMs = static_cast<int32_t>(kEventWait.count());
