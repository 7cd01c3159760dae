// Repeats folded: the same trap again soon after is not a new entry. A burst is a trap and every
// trap the same as it (the same sender, agent, enterprise, generic and specific codes, and
// bindings: names, types and values) that arrives within the window after it; the first trap
// after the window starts a new burst. The pane, the console and the JSON show a burst as one
// entry and its count; the log and the history keep every trap.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/trap.h"

// A trap's place in its burst.
struct TRepeatMark {
  uint64_t Burst = 0;   // the number of the burst's first trap
  uint32_t Repeat = 0;  // 0 for the first trap, 1 for the first repeat, ...
};

// A burst with repeats that has ended.
struct TRepeatEnd {
  uint64_t Burst = 0;
  uint32_t Repeats = 0;  // traps after the first
  std::tm First{};       // the local times of the first trap and of the last
  std::tm Last{};
};

class TRepeatFolder {
 public:
  using TTime = std::chrono::steady_clock::time_point;
  // The most bursts followed at once; a trap that finds them all followed starts none and is
  // never folded.
  static constexpr size_t MaxBursts = 100000;

  // Window 0: nothing is folded.
  explicit TRepeatFolder(std::chrono::milliseconds Window);

  // Where Trap, numbered Number by the caller (rising), falls, arriving at Now (never earlier
  // than the Now before). Traps are told apart by a keyed 64-bit hash of what makes them the same,
  // its key random a process, so that a device cannot make its trap pass for another's.
  TRepeatMark Offer(const TTrap& Trap, uint64_t Number, TTime Now);

  // Ends the bursts whose window has passed at Now, or every burst (All); returns those that had
  // repeats, oldest first.
  std::vector<TRepeatEnd> Expire(TTime Now, bool All = false);

 private:
  // Moves the bursts that have ended to FEnded.
  void EndBursts(TTime Now, bool All);

  struct TBurst {
    uint64_t Number;
    uint32_t Repeats;
    std::tm First;
    std::tm Last;
  };

  std::chrono::milliseconds FWindow;
  uint64_t FKey[2];
  std::unordered_map<uint64_t, TBurst> FBursts;
  std::deque<std::pair<TTime, uint64_t>> FEnds;  // each burst's end and key, in the order they began
  std::vector<TRepeatEnd> FEnded;                // ended, not yet taken by Expire
};

// What an entry gains once its trap is repeated: "(repeated 4 times, last at LASTTIME)".
std::string RepeatNote(uint32_t Repeats, const std::string& LastTime);
