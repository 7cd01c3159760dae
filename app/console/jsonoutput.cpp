#include "app/console/jsonoutput.h"

#include "app/core/trapjson.h"

void TJsonOutput::Write(const TShownTrap& Shown) {
  if (Shown.Trap.Repeat == 0)
    FOut.Write(TrapJson(Shown.Trap) + "\n");
  else
    FLastRepeats[Shown.Trap.Burst] = TrapJson(Shown.Trap);
}

void TJsonOutput::RepeatsEnded(const TRepeatEnd& Ended) {
  const auto found = FLastRepeats.find(Ended.Burst);
  if (found == FLastRepeats.end()) return;
  std::string json = std::move(found->second);
  FLastRepeats.erase(found);
  json.pop_back();  // the object's "}"
  FOut.Write(json + ",\"repeated\":" + std::to_string(Ended.Repeats) + "}\n");
}
