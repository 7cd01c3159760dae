/*
 * Turns a running total into two separate unseen counts, one reset by the scroll position and one
 * by the focus, and words them for display.
 */
#include "app/window/unseentraps.h"

#include "app/core/counttext.h"

uint64_t TUnseenTraps::Update(uint64_t AddedTotal, bool ViewAtTop, bool WindowActive) {
  // A total going from 120 to 123 gives 3.
  const uint64_t added = AddedTotal - FLastTotal;
  FLastTotal = AddedTotal;
  if (ViewAtTop)
    FAbove = 0;
  else
    FAbove += added;
  if (WindowActive)
    FWhileInactive = 0;
  else
    FWhileInactive += added;
  return added;
}

std::string TUnseenTraps::AboveText() const {
  if (FAbove == 0) return {};
  return CountText(FAbove, "new trap") + " above";
}

std::string WindowTitle(const std::string& Listening, uint64_t Unseen) {
  std::string title = "Dovrane - " + Listening;
  if (Unseen > 0) title = "(" + std::to_string(Unseen) + ") " + title;
  return title;
}
