// The console's output of a trap: its entry as text on standard output, flushed once a cycle. Its
// severity, when it has one, is a tag after the date ("12/17/26 10:15:30 [critical]\tTrap! ..."),
// coloured when asked. A repeat prints nothing; when its burst ends, one line tells of it: the
// first line of the burst's entry, as dated then, and "\t(repeated 4 times, last at TIME)".
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/console/standardoutput.h"
#include "app/core/severity.h"
#include "app/core/trapoutput.h"
#include "app/history/historyrow.h"

class TTextOutput : public TTrapOutput {
 public:
  // Colour: the tags in ANSI colours (ColourOnStandardOutput).
  explicit TTextOutput(TStandardOutput& Out, bool Colour = false) : FOut(Out), FColour(Colour) {}
  void Write(const TShownTrap& Shown) override;
  void RepeatsEnded(const TRepeatEnd& Ended) override;
  void EndCycle() override { FOut.Flush(); }

  // A trap kept in the history, as the console printed it.
  std::string Tagged(const THistoryRow& Row) const;

 private:
  // Text as the console prints an entry, with Severity's tag after the date.
  std::string Tagged(const std::string& Text, TSeverity Severity) const;

  struct TBurst {
    std::string FirstLineAfterDate;  // from the TAB after the date column
    TSeverity Severity;
  };

  TStandardOutput& FOut;
  bool FColour;
  std::unordered_map<uint64_t, TBurst> FBursts;  // those with repeats, until they end
};
