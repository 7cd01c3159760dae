// The pane as an output: each trap's entry goes in at the top, its first line marked with the
// trap's severity, and at the end of the cycle the oldest lines go until the pane holds at most its
// limit. A repeat (repeatfolder.h) adds no entry: the first line of its burst's entry gains the
// count and the time of the last, "\t(repeated 4 times, last at TIME)", replaced in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "app/core/panelines.h"
#include "app/core/trapoutput.h"

class TPaneOutput : public TTrapOutput {
 public:
  static constexpr size_t PaneLimit = 131072;

  // Lines is the front end's pane, which this output fills.
  explicit TPaneOutput(TPaneLines& Lines) : FLines(Lines) {}
  // Each entry is inserted followed by a CR LF, which with the one the pane adds leaves an empty
  // line between it and the older entry below. One update bracket spans the cycle, so that the
  // pane announces its change once.
  void Write(const TShownTrap& Shown) override;
  void EndCycle() override;

 private:
  void BeginUpdateOnce();
  // Shows a repeat on its burst's entry; false when that entry is no longer in the pane.
  bool ShowRepeat(const TShownTrap& Shown);

  // Where the first line of a burst's entry is, and its length as the entry gave it.
  struct TEntryLine {
    uint64_t Serial;
    size_t Size;
  };

  TPaneLines& FLines;
  bool FUpdating = false;
  std::unordered_map<uint64_t, TEntryLine> FEntries;  // by burst, of the entries in the pane
};
