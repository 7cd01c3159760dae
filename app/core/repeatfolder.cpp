/*
 * Folds repeated traps by looking up a keyed hash of their content among the bursts still open.
 * Offer first closes the bursts that are due, then either counts the trap in an open burst or
 * starts a new one. FBursts and FEnds hold the same bursts, one by key and one by end time, and
 * must change together. Closed bursts that had repeats wait in FEnded until Expire takes them.
 */
#include "app/core/repeatfolder.h"

#include <random>
#include <string_view>
#include <utility>

namespace {

// SipHash-2-4 (Aumasson and Bernstein, "SipHash: a fast short-input PRF", 2012), fed in pieces.
class TSipHash {
 public:
  TSipHash(uint64_t K0, uint64_t K1)
      : v0(K0 ^ 0x736f6d6570736575ull),
        v1(K1 ^ 0x646f72616e646f6dull),
        v2(K0 ^ 0x6c7967656e657261ull),
        v3(K1 ^ 0x7465646279746573ull) {}

  void Add(std::string_view Octets) {
    for (const char c : Octets) AddOctet(static_cast<uint8_t>(c));
  }
  // A length first, so that the pieces cannot shift into each other.
  void AddPiece(std::string_view Octets) {
    AddNumber(Octets.size());
    Add(Octets);
  }
  void AddNumber(uint64_t Value) {
    for (int i = 0; i < 8; ++i) AddOctet(static_cast<uint8_t>(Value >> (8 * i)));
  }

  uint64_t Final() {
    // At most seven octets are left over, so the top byte is free for the length modulo 256: after
    // 10 octets, two remain here and the top byte is 10.
    const uint64_t last = FWord | (FLength & 0xFF) << 56;
    Compress(last);
    v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) Round();
    return v0 ^ v1 ^ v2 ^ v3;
  }

 private:
  static uint64_t Rotate(uint64_t x, int b) { return x << b | x >> (64 - b); }
  void Round() {
    v0 += v1, v1 = Rotate(v1, 13), v1 ^= v0, v0 = Rotate(v0, 32);
    v2 += v3, v3 = Rotate(v3, 16), v3 ^= v2;
    v0 += v3, v3 = Rotate(v3, 21), v3 ^= v0;
    v2 += v1, v1 = Rotate(v1, 17), v1 ^= v2, v2 = Rotate(v2, 32);
  }
  void Compress(uint64_t m) {
    v3 ^= m;
    Round(), Round();
    v0 ^= m;
  }
  void AddOctet(uint8_t Octet) {
    // Octets fill the word from its low end, so the hash does not depend on the machine's byte
    // order.
    FWord |= uint64_t{Octet} << (8 * (FLength & 7));
    if ((++FLength & 7) == 0) {
      Compress(FWord);
      FWord = 0;
    }
  }

  uint64_t v0, v1, v2, v3;
  uint64_t FWord = 0;
  uint64_t FLength = 0;
};

}  // namespace

TRepeatFolder::TRepeatFolder(std::chrono::milliseconds Window) : FWindow(Window) {
  std::random_device random;
  // Each draw gives 32 bits, so two make one half of the key.
  for (uint64_t& half : FKey) half = uint64_t{random()} << 32 | random();
}

TRepeatMark TRepeatFolder::Offer(const TTrap& Trap, uint64_t Number, TTime Now) {
  if (FWindow.count() <= 0) return {Number, 0};
  EndBursts(Now, false);
  TSipHash hash(FKey[0], FKey[1]);
  hash.AddPiece(Trap.Sender);
  hash.AddPiece(Trap.Agent);
  hash.AddPiece(Trap.Enterprise);
  hash.AddNumber(static_cast<uint32_t>(Trap.Generic));
  hash.AddNumber(static_cast<uint32_t>(Trap.Specific));
  hash.AddNumber(Trap.BindingCount());
  for (size_t i = 0; i < Trap.BindingCount(); ++i) {
    const TTrapBinding binding = Trap.Binding(i);
    hash.AddPiece(binding.Oid);
    // Whole goes in bit 32, above the tag, so neither can change the other.
    hash.AddNumber(static_cast<uint32_t>(binding.Tag) | uint64_t{binding.Whole} << 32);
    hash.AddPiece(binding.Octets);
  }
  hash.AddNumber(Trap.BindingsLeft);
  const uint64_t key = hash.Final();
  if (const auto found = FBursts.find(key); found != FBursts.end()) {
    TBurst& burst = found->second;
    burst.Last = Trap.Time;
    // The window is not extended by a repeat. With 10 s, a trap at 0 s and repeats at 4 s and 9 s
    // give marks 0, 1 and 2; the same trap at 10 s starts a new burst.
    return {burst.Number, ++burst.Repeats};
  }
  if (FBursts.size() < MaxBursts) {
    FBursts.emplace(key, TBurst{Number, 0, Trap.Time, Trap.Time});
    FEnds.emplace_back(Now + FWindow, key);
  }
  return {Number, 0};
}

std::vector<TRepeatEnd> TRepeatFolder::Expire(TTime Now, bool All) {
  EndBursts(Now, All);
  // Includes bursts that Offer closed since the last call, and leaves FEnded empty.
  return std::exchange(FEnded, {});
}

void TRepeatFolder::EndBursts(TTime Now, bool All) {
  // Stopping at the first end still ahead is enough: the window is constant and Now never goes
  // back, so FEnds is sorted.
  while (!FEnds.empty() && (All || FEnds.front().first <= Now)) {
    // The key is always found, because Offer adds to both containers together and only this loop
    // removes from them.
    const auto found = FBursts.find(FEnds.front().second);
    FEnds.pop_front();
    const TBurst& burst = found->second;
    if (burst.Repeats > 0) FEnded.push_back({burst.Number, burst.Repeats, burst.First, burst.Last});
    FBursts.erase(found);
  }
}

std::string RepeatNote(uint32_t Repeats, const std::string& LastTime) {
  return "(repeated " + std::to_string(Repeats) + (Repeats == 1 ? " time" : " times") + ", last at " + LastTime + ")";
}
