/*
 * Keeps the tree's edges in a linear-probing hash table held in two parallel vectors, where a
 * child of 0 marks a free slot. Lookup and insertion both go through SlotOf, and an insertion that
 * would fill more than half the slots doubles the table first. The slot count stays a power of
 * two, and FShift must change together with it.
 */
#include "mib/arcindex.h"

namespace {

constexpr unsigned InitialBits = 10;

}  // namespace

TArcIndex::TArcIndex()
    : FKeys(size_t{1} << InitialBits), FChildren(size_t{1} << InitialBits), FShift(64 - InitialBits) {}

// Returns the slot that holds Key, or the free slot where it would go. The loop ends because the
// table keeps free slots. Occupancy is read from FChildren alone, since key 0 (parent 0, arc 0) is
// a valid key.
size_t TArcIndex::SlotOf(uint64_t Key) const {
  // Fibonacci hashing spreads the keys of one parent's consecutive arcs over the whole table.
  const size_t mask = FKeys.size() - 1;
  // The product wraps modulo 2^64 and its top bits pick the slot: with 1024 slots the shift is 54,
  // which leaves 10 bits, 0 to 1023.
  size_t slot = static_cast<size_t>((Key * 0x9E3779B97F4A7C15ull) >> FShift);
  while (FChildren[slot] != 0 && FKeys[slot] != Key) slot = (slot + 1) & mask;
  return slot;
}

uint32_t TArcIndex::Find(uint32_t Parent, uint32_t Arc) const { return FChildren[SlotOf(Key(Parent, Arc))]; }

// Child must not be 0, or the slot would still read as free although FCount had counted it. An
// existing edge keeps its child and the argument is ignored.
uint32_t TArcIndex::FindOrAdd(uint32_t Parent, uint32_t Arc, uint32_t Child) {
  const uint64_t key = Key(Parent, Arc);
  size_t slot = SlotOf(key);
  if (FChildren[slot] != 0) return FChildren[slot];
  // At most half full, so that a probe ends soon.
  if (2 * (FCount + 1) > FKeys.size()) {
    Grow();
    // Growing changes the shift and the mask and moves the entries, so the earlier slot no longer
    // applies. With 1024 slots this first happens on the 513th edge, as 2 * 513 > 1024.
    slot = SlotOf(key);
  }
  FKeys[slot] = key;
  FChildren[slot] = Child;
  ++FCount;
  return Child;
}

void TArcIndex::Grow() {
  std::vector<uint64_t> keys(FKeys.size() * 2);
  std::vector<uint32_t> children(FChildren.size() * 2);
  keys.swap(FKeys);
  children.swap(FChildren);
  // One more hash bit for twice the slots; this must come before the SlotOf calls below, which now
  // probe the new, empty vectors.
  --FShift;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (children[i] == 0) continue;
    const size_t slot = SlotOf(keys[i]);
    FKeys[slot] = keys[i];
    FChildren[slot] = children[i];
  }
}
