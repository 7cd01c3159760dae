#include "app/system/stoprequest.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "app/system/stopsignalset.h"

// Blocked, so that they stay pending while a cycle runs.
TStopRequest::TStopRequest() {
  const sigset_t signals = StopSignalSet();
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

TStopRequest::~TStopRequest() = default;

bool TStopRequest::WaitUntil(std::chrono::steady_clock::time_point Due) {
  const sigset_t signals = StopSignalSet();
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(Due - std::chrono::steady_clock::now());
    const auto wait = std::max(left, std::chrono::nanoseconds::zero());
    timespec timeout{static_cast<time_t>(wait.count() / 1000000000), static_cast<long>(wait.count() % 1000000000)};
    if (sigtimedwait(&signals, nullptr, &timeout) > 0) return true;
    if (errno == EAGAIN) return false;
    // EINTR: another signal interrupted the wait; wait for the rest.
  }
}
