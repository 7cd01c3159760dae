// The failure of one write-out of the log, for tests that expect one.
#pragma once

#include <optional>

#include "app/core/traplog.h"

// The error FlushLogQueue threw, or nothing when it wrote everything.
inline std::optional<EInOutError> FlushError(const TTrapLogFile& log, TLogQueue& queue) {
  try {
    log.FlushLogQueue(queue);
  } catch (const EInOutError& e) {
    return e;
  }
  return std::nullopt;
}
