// The receiving side's notion of each authoritative engine's boots and time (RFC 3414 2.3 and
// 3.2 step 7b): what keeps an SNMPv3 trap recorded once from being replayed later. Only messages
// whose authentication code was checked may reach it, so a forger can neither add an engine nor
// move one's clock; the table is bounded all the same, the engine heard from longest ago giving
// way to a new one.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

class TEngineTimes {
 public:
  using TClock = std::chrono::steady_clock;

  // How far behind the notion a message's time may be (RFC 3414 2.2.3), in seconds.
  static constexpr int32_t TimeWindow = 150;
  static constexpr std::size_t DefaultCapacity = 10000;

  explicit TEngineTimes(std::size_t Capacity = DefaultCapacity) : FCapacity(std::max<std::size_t>(Capacity, 1)) {}

  // For an authenticated message of engine EngineId with these boots and time, received at Now:
  // the notion brought forward when the message is newer (a new engine is taken as it says), then
  // whether the message lies in the time window: false when its boots are below the notion's, are
  // the largest there are, or are the same and its time lies more than TimeWindow seconds behind
  // the notion's time as it has run on since.
  bool Check(std::string_view EngineId, int32_t Boots, int32_t Time, TClock::time_point Now);

  std::size_t size() const { return FEngines.size(); }

 private:
  struct TNotion {
    int32_t Boots = 0;
    int32_t LatestTime = 0;                // latestReceivedEngineTime
    TClock::time_point ReceivedAt;         // when LatestTime came, from which the time runs on
    std::list<std::string>::iterator Age;  // its place in FAges
  };

  std::size_t FCapacity;
  std::unordered_map<std::string, TNotion> FEngines;
  std::list<std::string> FAges;  // the engine ids, the one heard from longest ago first
};
