// The log as an output: while logging is on, each trap's record is queued as it is shown, and the
// queue is written to the log file at the end of the cycle; with logging off, nothing is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/traplog.h"
#include "app/core/trapoutput.h"

class TLogOutput : public TTrapOutput {
 public:
  // Queue holds the records waiting for File; LogToFile tells whether logging is on.
  TLogOutput(TLogQueue& Queue, const TTrapLogFile& File, std::function<bool()> LogToFile);

  void Write(const TShownTrap& Shown) override;
  // Writes the queue out when logging is on, else empties it. A failed write-out throws
  // EInOutError; its records stay queued for the next cycle.
  void EndCycle() override;

  // Number of records not kept since construction: too large, or the queue full. Each was told as
  // it happened (a full queue once a stretch); the console gives the sum at its end, where the
  // window has no place for it.
  uint64_t RecordsDropped() const { return FRecordsDropped; }
  // Whether the last write-out failed (its records wait in the queue).
  bool Failing() const { return FFailing; }

  // Called with a line for the user about the log file: a torn record cut off its end, a record
  // too large to keep, its records no longer kept while it cannot be written, and its being
  // written again after a failure. Failures themselves are thrown, as ever.
  std::function<void(const std::string& Text)> OnNotice;

 private:
  void Queue(std::string Record);
  void WriteOut();
  void Notice(const std::string& Text) const;

  TLogQueue& FQueue;
  const TTrapLogFile& FFile;
  std::function<bool()> FLogToFile;
  uint64_t FRecordsDropped = 0;
  bool FFailing = false;        // the last write-out failed
  bool FQueueFullTold = false;  // the queue has been full since it last drained, and it was said
};
