#include "app/core/paneoutput.h"

void TPaneOutput::BeginUpdateOnce() {
  if (FUpdating) return;
  FLines.BeginUpdate();
  FUpdating = true;
}

bool TPaneOutput::ShowRepeat(const TShownTrap& Shown) {
  const auto found = FEntries.find(Shown.Trap.Burst);
  if (found == FEntries.end()) return false;
  const auto line = FLines.LineOfSerial(found->second.Serial);
  if (!line) return false;
  const std::string& entry = Shown.Entry.Text();
  const std::string lastTime = entry.substr(0, entry.find('\t'));  // the date column, ours
  FLines.Replace(*line,
                 FLines.Strings(*line).substr(0, found->second.Size) + "\t" + RepeatNote(Shown.Trap.Repeat, lastTime));
  return true;
}

void TPaneOutput::Write(const TShownTrap& Shown) {
  BeginUpdateOnce();
  if (Shown.Trap.Repeat > 0 && ShowRepeat(Shown)) return;
  const std::string& entry = Shown.Entry.Text();
  FLines.Insert(0, entry + "\r\n", Shown.Trap.Severity);
  FEntries[Shown.Trap.Burst] = {FLines.SerialOf(0), std::min(entry.find("\r\n"), entry.size())};
}

void TPaneOutput::EndCycle() {
  while (FLines.TextLength() > PaneLimit) {
    BeginUpdateOnce();
    FLines.Delete(FLines.Count() - 1);
  }
  // Entries the pane no longer holds are forgotten, so that what is kept stays within the pane's size.
  std::erase_if(FEntries, [this](const auto& entry) { return !FLines.LineOfSerial(entry.second.Serial); });
  if (FUpdating) {
    FUpdating = false;
    FLines.EndUpdate();
  }
}
