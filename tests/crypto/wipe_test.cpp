// What is overwritten with zeros before its memory is given back: the storage of TSecretBytes,
// however it grows, shrinks or is replaced.
#include "crypto/secretbytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Copies of the blocks a TRecordingAllocator was handed back, as they were then.
std::vector<std::string> returnedBlocks;

// Gives out blocks filled with zeros, so that any other byte in a block it is handed back was
// left there by the block's user.
template <typename T>
struct TRecordingAllocator {
  using value_type = T;
  TRecordingAllocator() = default;
  template <typename U>
  TRecordingAllocator(const TRecordingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return new T[n](); }
  void deallocate(T* block, std::size_t n) {
    returnedBlocks.emplace_back(reinterpret_cast<const char*>(block), n * sizeof(T));
    delete[] block;
  }
  friend bool operator==(const TRecordingAllocator&, const TRecordingAllocator&) = default;
};

using TRecordedBytes = TBasicSecretBytes<TRecordingAllocator<char>>;

const std::string kSecret = "0123456789abcdef-secret";

bool AllZero(std::string_view block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == 0; });
}

TEST(SecretBytes, StorageGoesBackHoldingOnlyZeros) {
  struct {
    const char* What;
    std::function<void(TRecordedBytes&)> Use;
    std::string After;  // the value once used
  } const cases[] = {
      {"destroyed as it is", [](TRecordedBytes&) {}, kSecret},
      {"grown by appending", [](TRecordedBytes& b) { b.append(std::string(1000, 'g')); },
       kSecret + std::string(1000, 'g')},
      {"appended to itself", [](TRecordedBytes& b) { b.append(b); }, kSecret + kSecret},
      {"reserved", [](TRecordedBytes& b) { b.reserve(1000); }, kSecret},
      {"assigned a shorter value", [](TRecordedBytes& b) { b = "short"; }, "short"},
      {"assigned a longer value", [](TRecordedBytes& b) { b = std::string(500, 'l'); }, std::string(500, 'l')},
      {"assigned a part of itself", [](TRecordedBytes& b) { b = std::string_view(b).substr(4, 6); },
       kSecret.substr(4, 6)},
      {"copy-assigned a shorter value",
       [](TRecordedBytes& b) {
         const TRecordedBytes shorter("copied");
         b = shorter;
       },
       "copied"},
      {"copy-assigned a longer value",
       [](TRecordedBytes& b) {
         const TRecordedBytes longer(std::string(64, 'c'));
         b = longer;
       },
       std::string(64, 'c')},
      {"move-assigned", [](TRecordedBytes& b) { b = TRecordedBytes("moved"); }, "moved"},
      {"moved away", [](TRecordedBytes& b) { TRecordedBytes taken(std::move(b)); }, ""},
      {"cleared", [](TRecordedBytes& b) { b.clear(); }, ""},
      {"cut, then padded",
       [](TRecordedBytes& b) {
         b.resize(3);
         b.resize(40, 'p');
       },
       kSecret.substr(0, 3) + std::string(37, 'p')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    returnedBlocks.clear();
    {
      TRecordedBytes bytes(kSecret);
      c.Use(bytes);
      EXPECT_EQ(bytes, c.After);
    }
    ASSERT_FALSE(returnedBlocks.empty());
    for (const std::string& block : returnedBlocks) EXPECT_TRUE(AllZero(block)) << block;
  }
}

}  // namespace
