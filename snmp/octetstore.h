// Octets kept so that views of them stay valid: copied into blocks that never move, until Clear.
// The decoded record keeps a datagram here, and the texts its bindings make of it, so that every
// binding's text is a view and no text is ever a copy of the rest of the message.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class TOctetStore {
 public:
  // A kept copy of Octets.
  std::string_view Keep(std::string_view Octets);

  // Room for at most Most octets, to be written and then kept with Commit (before any other call).
  char* Reserve(size_t Most);
  // Keeps what was written from Start, the pointer Reserve gave, up to End.
  std::string_view Commit(const char* Start, const char* End);

  // Forgets everything kept; every view of it is invalid from now on. A block a large message made
  // the store grow is given back, so that one huge datagram does not hold memory for good.
  void Clear();

 private:
  // The size of the first block, and the largest block kept over a Clear.
  static constexpr size_t FirstBlock = 4096;
  static constexpr size_t KeptBlock = 64 * 1024;

  struct TBlock {
    std::unique_ptr<char[]> Data;
    size_t Size = 0;
    size_t Used = 0;
  };
  std::vector<TBlock> FBlocks;  // filled in order; the last has room
};
