/*
 * Adds arrivals to one waiting count, keeping just the newest line, until Due hands both out and
 * starts over.
 */
#include "app/window/trapnotices.h"

#include <utility>

#include "app/core/counttext.h"

void TTrapNotices::Arrived(uint64_t Count, const std::string& NewestFirstLine) {
  if (Count == 0) return;
  FWaiting += Count;
  FNewest = NewestFirstLine;
}

std::optional<TTrapNotice> TTrapNotices::Due(TClock::time_point Now) {
  // The first notice meets no gap, as FLastShown is still unset.
  if (FWaiting == 0 || (FLastShown && Now - *FLastShown < MinimumGap)) return std::nullopt;
  FLastShown = Now;
  TTrapNotice notice{CountText(FWaiting, "new trap"), std::move(FNewest)};
  FWaiting = 0;
  FNewest.clear();
  return notice;
}
