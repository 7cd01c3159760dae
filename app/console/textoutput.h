// The console's output of a trap: its entry as text on standard output, flushed once a cycle.
#pragma once

#include "app/console/standardoutput.h"
#include "app/core/trapoutput.h"

class TTextOutput : public TTrapOutput {
 public:
  explicit TTextOutput(TStandardOutput& Out) : FOut(Out) {}
  void Write(const TShownTrap& Shown) override;
  void EndCycle() override { FOut.Flush(); }

 private:
  TStandardOutput& FOut;
};
