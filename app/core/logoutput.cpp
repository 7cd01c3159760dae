#include "app/core/logoutput.h"

#include <utility>

#include "app/core/counttext.h"

TLogOutput::TLogOutput(TLogQueue& Queue, const TTrapLogFile& File, std::function<bool()> LogToFile)
    : FQueue(Queue), FFile(File), FLogToFile(std::move(LogToFile)) {}

void TLogOutput::Notice(const std::string& Text) const {
  if (OnNotice) OnNotice(Text);
}

// With logging off the record would only be discarded at the end of the cycle: it is not made
// (within one cycle the tick mark cannot change).
void TLogOutput::Write(const TShownTrap& Shown) {
  if (FLogToFile()) Queue(QuoteForLog(Shown.Entry));
}

// One too large ever to be kept is told each time, one refused by a full queue once until the
// queue next drains.
void TLogOutput::Queue(std::string Record) {
  const size_t size = Record.size();
  const TLogPush pushed = FQueue.Push(std::move(Record));
  if (pushed == TLogPush::Kept) return;
  ++FRecordsDropped;
  if (pushed == TLogPush::TooLarge) {
    Notice(FFile.Path() + ": a record of " + CountText(size, "octet") + " was too large to keep");
  } else if (!FQueueFullTold) {
    FQueueFullTold = true;
    // The queue fills with records that wait for a failed write-out; before any failure, only
    // within one cycle and with limits far below the defaults.
    Notice(FFailing ? FFile.Path() + " cannot be written and " + CountText(FQueue.Count(), "record") +
                          " wait for it: newer records are not kept until it can"
                    : FFile.Path() + ": " + CountText(FQueue.Count(), "record") +
                          " wait for it, as many as are kept: newer records are not kept until they are written");
  }
}

void TLogOutput::EndCycle() {
  if (FQueue.Empty()) return;
  if (FLogToFile())
    WriteOut();
  else
    FQueue.Clear();
}

// Once writing works again after a failure, says so, with the number of records that could not
// be kept meanwhile.
void TLogOutput::WriteOut() {
  const bool wasFailing = std::exchange(FFailing, true);  // stays set when the write-out throws
  FFile.FlushLogQueue(FQueue, [this](const std::string& Text) { Notice(Text); });
  FFailing = false;
  FQueueFullTold = false;  // the queue has drained
  if (!wasFailing) return;
  const uint64_t notKept = FQueue.TakeNotKept();
  Notice(FFile.Path() + " is written again" +
         (notKept == 0 ? "" : "; " + CountText(notKept, "record") + " lost while it could not be written"));
}
