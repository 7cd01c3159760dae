// The console's output of a trap with --json: one line of JSON on standard output, flushed once a
// cycle. A repeat prints nothing; when its burst ends, one line tells of it: the JSON of its last
// trap with "repeated", the number of traps after the burst's first, added at its end.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/console/standardoutput.h"
#include "app/core/trapoutput.h"

class TJsonOutput : public TTrapOutput {
 public:
  explicit TJsonOutput(TStandardOutput& Out) : FOut(Out) {}
  void Write(const TShownTrap& Shown) override;
  void RepeatsEnded(const TRepeatEnd& Ended) override;
  void EndCycle() override { FOut.Flush(); }

 private:
  TStandardOutput& FOut;
  std::unordered_map<uint64_t, std::string> FLastRepeats;  // by burst, until it ends
};
