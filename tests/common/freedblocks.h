// Freed memory searched for secrets: what is given back to the allocator while a piece of code
// runs, searched for passwords and keys it should have wiped first.
//
// This header replaces the program's operator new and delete, so that every freed block can be
// searched whole: include it in exactly one source file of a test program of its own.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace freedblocks {

// Each block carries its size in front of it, so that a freed block can be searched whole.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// While a search is set, each freed block is searched for its secrets.
struct TSearch {
  std::vector<std::string> Secrets;
  std::vector<int> Found;  // blocks that held each secret
};
inline TSearch* search = nullptr;

inline void* Allocate(std::size_t size) noexcept {
  char* block = static_cast<char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

inline void* AllocateOrThrow(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}

inline void Release(void* p) noexcept {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  std::size_t size;
  std::memcpy(&size, block, sizeof size);
  if (search) {
    const std::string_view freed(static_cast<const char*>(p), size);
    for (std::size_t i = 0; i < search->Secrets.size(); ++i)
      if (freed.find(search->Secrets[i]) != std::string_view::npos) ++search->Found[i];
  }
  std::free(block);
}

}  // namespace freedblocks

void* operator new(std::size_t size) { return freedblocks::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return freedblocks::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return freedblocks::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return freedblocks::Allocate(size); }
void operator delete(void* p) noexcept { freedblocks::Release(p); }
void operator delete[](void* p) noexcept { freedblocks::Release(p); }
void operator delete(void* p, std::size_t) noexcept { freedblocks::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { freedblocks::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { freedblocks::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { freedblocks::Release(p); }

// The blocks freed while Run runs that hold each secret.
template <typename TRun>
std::vector<int> FoundInFreedBlocks(const std::vector<std::string>& Secrets, TRun Run) {
  freedblocks::TSearch searching{Secrets, std::vector<int>(Secrets.size())};
  freedblocks::search = &searching;
  Run();
  freedblocks::search = nullptr;
  return searching.Found;
}
