/*
 * Spends one token for each answer it lets go, from the shared bucket and, for a Report, first
 * from a bucket kept for its address.
 */
#include "app/core/answerlimits.h"

#include <algorithm>

bool TTokenBucket::Take(TClock::time_point Now) {
  if (Now > FAt) {
    FTokens = std::min(FBurst, FTokens + FRate * std::chrono::duration<double>(Now - FAt).count());
    FAt = Now;
  }
  if (FTokens < 1) return false;
  FTokens -= 1;
  return true;
}

bool TAnswerLimits::Allow(bool Report, const std::string& Address, TClock::time_point Now) {
  if (Report) {
    auto found = FReports.find(Address);
    if (found == FReports.end()) {
      if (FReports.size() >= AddressCapacity) {
        // The list's front gives the key, so the map entry goes before pop_front destroys that
        // string.
        FReports.erase(FAges.front());
        FAges.pop_front();
      }
      FAges.push_back(Address);
      found = FReports
                  .emplace(Address,
                           TAddressBucket{TTokenBucket(ReportsPerSecondToOneAddress, ReportsPerSecondToOneAddress, Now),
                                          std::prev(FAges.end())})
                  .first;
    }
    FAges.splice(FAges.end(), FAges, found->second.Age);
    // A Report refused here leaves the shared bucket untouched.
    if (!found->second.Bucket.Take(Now)) return false;
  }
  return FAll.Take(Now);
}
