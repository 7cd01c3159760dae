// How many answers the program sends: at most about AnswersPerSecond in all, and for the SNMPv3
// Reports, which any forged sender can ask for, at most a few a second to each address. A flood
// of datagrams that all ask for an answer, whatever address they claim, so gets out of the
// program no more than that.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

// A bucket of tokens that fills at Rate a second up to Burst; each answer takes one.
class TTokenBucket {
 public:
  using TClock = std::chrono::steady_clock;

  TTokenBucket(double Rate, double Burst, TClock::time_point Now)
      : FRate(Rate), FBurst(Burst), FTokens(Burst), FAt(Now) {}
  // Takes a token at Now, when one is there.
  bool Take(TClock::time_point Now);

 private:
  double FRate;
  double FBurst;
  double FTokens;
  TClock::time_point FAt;  // when FTokens was last brought up to date
};

class TAnswerLimits {
 public:
  using TClock = std::chrono::steady_clock;

  static constexpr double AnswersPerSecond = 1000;
  static constexpr double ReportsPerSecondToOneAddress = 3;
  // The addresses whose Reports are counted; beyond that the one that asked longest ago is
  // forgotten, and a flood of forged addresses costs this much memory and no more.
  static constexpr std::size_t AddressCapacity = 10000;

  explicit TAnswerLimits(TClock::time_point Now = TClock::now()) : FAll(AnswersPerSecond, AnswersPerSecond, Now) {}

  // Whether an answer to Address may go at Now, a Report when Report: it is then counted.
  bool Allow(bool Report, const std::string& Address, TClock::time_point Now);

 private:
  struct TAddressBucket {
    TTokenBucket Bucket;
    std::list<std::string>::iterator Age;
  };

  TTokenBucket FAll;
  std::unordered_map<std::string, TAddressBucket> FReports;
  std::list<std::string> FAges;  // the addresses, the one that asked longest ago first
};
