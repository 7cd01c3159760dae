// The writer of the history store: what the polling cycle hands every trap it shows to, once a
// cycle. It never throws into the cycle: a store that cannot be written is told once, its rows
// are counted, and every later call tries again.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/history/historyrow.h"

// How much history is kept: rows older than Keep, and the oldest rows while the store's data
// exceeds MaxBytes, are removed. Zero keeps without that limit.
struct THistoryRetention {
  static constexpr std::chrono::seconds DefaultKeep{30 * 24 * 3600};
  static constexpr uint64_t DefaultMaxBytes = uint64_t{1} << 30;
  // The rows one call removes at most besides twice those it writes, so that removing a
  // backlog (a lowered limit, a store that was closed for long) never stalls a cycle, while
  // retention keeps up with any rate of traps.
  static constexpr uint64_t DefaultTrimPerCall = 4096;

  std::chrono::seconds Keep = DefaultKeep;
  uint64_t MaxBytes = DefaultMaxBytes;
  uint64_t TrimPerCall = DefaultTrimPerCall;
};

// One line for the user about the store: that it cannot be written and why, that it is written
// again, that a damaged one was moved aside.
using THistoryNotice = std::function<void(const std::string& Line)>;
// The time now, in microseconds since 1970 (UTC); tests give their own.
using THistoryClock = std::function<int64_t()>;
int64_t SystemTimeUs();

class THistoryWriter {
 public:
  // Opens the store at Path, or creates it, with its folders (see PrepareHistoryFile). A failure
  // is told through Notice and tried again at every Append.
  THistoryWriter(std::string Path, THistoryRetention Retention, THistoryNotice Notice,
                 THistoryClock Clock = SystemTimeUs);
  ~THistoryWriter();
  THistoryWriter(const THistoryWriter&) = delete;
  THistoryWriter& operator=(const THistoryWriter&) = delete;

  const std::string& Path() const { return FPath; }

  // Writes Rows in one transaction and applies the retention, a bounded part of it per call.
  // False when the rows could not be kept: they are counted and the failure told, once until
  // the store is written again, which is then told with the count of rows lost meanwhile. A
  // store found damaged is moved aside (see MoveCorruptAside), which is told, and Rows go into
  // a new one.
  bool Append(std::span<const THistoryRow> Rows) noexcept;

  // Rows not kept since the writer was made.
  uint64_t RowsNotKept() const { return FRowsNotKept; }
  // Whether the store is open: false after a failure until a call succeeds again.
  bool IsOpen() const { return FStore != nullptr; }

 private:
  class TStore;
  void Open();
  void Write(std::span<const THistoryRow> Rows);
  void Fail(const std::string& Reason, size_t Rows);
  void Tell(const std::string& Line) const;

  std::string FPath;
  THistoryRetention FRetention;
  THistoryNotice FNotice;
  THistoryClock FClock;
  std::unique_ptr<TStore> FStore;
  bool FFailing = false;
  uint64_t FRowsNotKept = 0;
  uint64_t FRowsLostInFailure = 0;
};
