#include "snmp/octetstore.h"

#include <algorithm>

std::string_view TOctetStore::Keep(std::string_view Octets) {
  char* start = Reserve(Octets.size());
  return Commit(start, std::copy(Octets.begin(), Octets.end(), start));
}

char* TOctetStore::Reserve(size_t Most) {
  if (FBlocks.empty() || FBlocks.back().Size - FBlocks.back().Used < Most) {
    // Each new block at least doubles the last, so a message of any size takes few of them.
    const size_t size = std::max({Most, FirstBlock, FBlocks.empty() ? 0 : 2 * FBlocks.back().Size});
    FBlocks.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
  }
  TBlock& block = FBlocks.back();
  return block.Data.get() + block.Used;
}

std::string_view TOctetStore::Commit(const char* Start, const char* End) {
  FBlocks.back().Used += static_cast<size_t>(End - Start);
  return {Start, static_cast<size_t>(End - Start)};
}

void TOctetStore::Clear() {
  // The largest block that is not too large stays, for the next message to fill.
  auto kept = FBlocks.end();
  for (auto block = FBlocks.begin(); block != FBlocks.end(); ++block)
    if (block->Size <= KeptBlock && (kept == FBlocks.end() || block->Size > kept->Size)) kept = block;
  if (kept == FBlocks.end()) {
    FBlocks.clear();
    return;
  }
  TBlock block = std::move(*kept);
  block.Used = 0;
  FBlocks.clear();
  FBlocks.push_back(std::move(block));
}
