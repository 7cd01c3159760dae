/*
 * Keeps a map of engines and a list of their ids in step, each entry holding its list position, so
 * that refreshing or evicting an engine needs no search of the list.
 */
#include "snmp/enginetimes.h"

#include "snmp/localengine.h"

bool TEngineTimes::Check(std::string_view EngineId, int32_t Boots, int32_t Time, TClock::time_point Now) {
  const std::string id(EngineId);
  auto found = FEngines.find(id);
  if (found == FEngines.end()) {
    if (FEngines.size() >= FCapacity) {
      FEngines.erase(FAges.front());
      FAges.pop_front();
    }
    FAges.push_back(id);
    found = FEngines.emplace(id, TNotion{Boots, Time, Now, std::prev(FAges.end())}).first;
  }
  TNotion& notion = found->second;
  FAges.splice(FAges.end(), FAges, notion.Age);  // heard from now
  if (Boots > notion.Boots || (Boots == notion.Boots && Time > notion.LatestTime)) {
    notion.Boots = Boots;
    notion.LatestTime = Time;
    notion.ReceivedAt = Now;
  }
  if (Boots == TLocalEngine::MaxBoots || Boots < notion.Boots) return false;
  const int64_t runOn = std::chrono::duration_cast<std::chrono::seconds>(Now - notion.ReceivedAt).count();
  // With LatestTime 1000 received 60 seconds ago, times from 910 up pass. The sum is 64-bit so
  // that it cannot overflow.
  return int64_t{Time} >= int64_t{notion.LatestTime} + runOn - TimeWindow;
}
