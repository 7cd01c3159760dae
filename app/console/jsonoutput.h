// The console's output of a trap with --json: one line of JSON on standard output, flushed once a
// cycle.
#pragma once

#include "app/console/standardoutput.h"
#include "app/core/trapoutput.h"

class TJsonOutput : public TTrapOutput {
 public:
  explicit TJsonOutput(TStandardOutput& Out) : FOut(Out) {}
  void Write(const TShownTrap& Shown) override;
  void EndCycle() override { FOut.Flush(); }

 private:
  TStandardOutput& FOut;
};
