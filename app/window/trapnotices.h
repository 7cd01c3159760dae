// The desktop notifications of new traps (opt-in): the first at once, then, during a storm, at
// most one a while, telling together what came meanwhile, so that a storm neither floods the
// desktop nor goes unmentioned.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct TTrapNotice {
  std::string Title;  // "1 new trap", "250 new traps"
  std::string Text;   // the newest entry's first line, code page 1252
};

class TTrapNotices {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds MinimumGap{10};

  // Count entries were added to the pane; NewestFirstLine is the first line of the newest.
  void Arrived(uint64_t Count, const std::string& NewestFirstLine);
  // The notice to show at Now, if one is due: what arrived since the last notice, once the gap
  // since that one has passed.
  std::optional<TTrapNotice> Due(TClock::time_point Now);

 private:
  uint64_t FWaiting = 0;
  std::string FNewest;
  std::optional<TClock::time_point> FLastShown;
};
