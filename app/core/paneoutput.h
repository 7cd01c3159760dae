// The pane as an output: each trap's entry goes in at the top, and at the end of the cycle the
// oldest lines go until the pane holds at most its limit.
#pragma once

#include <cstddef>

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

  TPaneLines& FLines;
  bool FUpdating = false;
};
