// The tree's edges: a node's child at an arc, found in a few nanoseconds. Naming a trap's bindings
// walks one edge per arc of each identifier, so a node-based map's pointer chasing would be most
// of the cost of an entry; an open-addressed table of the edges keeps each step one or two cache
// lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TArcIndex {
 public:
  TArcIndex();

  // The child of Parent at Arc, or 0 (the root, which is no node's child) when there is none.
  uint32_t Find(uint32_t Parent, uint32_t Arc) const;
  // The child of Parent at Arc; Child when there was none, which it becomes.
  uint32_t FindOrAdd(uint32_t Parent, uint32_t Arc, uint32_t Child);

 private:
  static uint64_t Key(uint32_t Parent, uint32_t Arc) { return uint64_t{Parent} << 32 | Arc; }
  size_t SlotOf(uint64_t Key) const;
  void Grow();

  std::vector<uint64_t> FKeys;
  std::vector<uint32_t> FChildren;  // 0: an empty slot
  size_t FCount = 0;
  unsigned FShift;  // 64 - log2 of the slots
};
