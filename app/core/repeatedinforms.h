// The informs already shown: an agent that got no Response sends the same InformRequest again,
// and each retransmission is answered but shown only once. An inform is the same when it comes
// from the same address and port with the same request-id and the same content (version,
// community or user, variable bindings) within Window of the first.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>

class TSNMPRec;

class TRepeatedInforms {
 public:
  using TClock = std::chrono::steady_clock;

  static constexpr std::chrono::seconds Window{60};
  // Informs remembered at most; beyond that the oldest is forgotten, so that a flood costs this
  // much memory and no more (and a repeat of a forgotten inform is shown again).
  static constexpr std::size_t Capacity = 100000;

  // Whether the inform Record decoded, from Address and Port, was seen within Window before Now;
  // one that was not is remembered from Now.
  bool Repeated(const TSNMPRec& Record, const std::string& Address, uint16_t Port, TClock::time_point Now);

 private:
  struct TSeen {
    std::string Key;
    TClock::time_point At;
  };

  std::unordered_set<std::string> FKeys;
  std::deque<TSeen> FOrder;  // in the order they were first seen
};
