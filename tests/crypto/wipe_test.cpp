// What is overwritten with zeros before its memory is given back: the storage of TSecretBytes,
// however it grows, shrinks or is replaced, and a cipher's key schedule and vectors.
#include "crypto/secretbytes.h"

#include "crypto/bytes.h"
#include "crypto/ciphers.h"
#include "crypto/des.h"
#include "testbytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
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
  T* allocate(std::size_t n) { return static_cast<T*>(std::memset(::operator new(n * sizeof(T)), 0, n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) {
    returnedBlocks.emplace_back(reinterpret_cast<const char*>(block), n * sizeof(T));
    ::operator delete(block);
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

// The bytes of a DES key schedule as the cipher holds them.
std::string ScheduleBytes(std::string_view key) {
  const TDesSchedule schedule = BuildDesSchedule(AsOctets(key).first<8>());
  return {reinterpret_cast<const char*>(schedule.data()), sizeof schedule};
}

// Each cipher is made in storage the test owns and destroyed there, and the storage is searched
// for the round keys before and after.
TEST(CipherKeys, AreGoneFromTheCiphersStorageOnceItIsDestroyed) {
  // FIPS 197 appendix A.1: the AES-128 key and the last round key of its expansion.
  const std::string aesKey = Unhex("2b7e1516 28aed2a6 abf71588 09cf4f3c");
  const std::string desKeys = Unhex("0123456789abcdef 23456789abcdef01 456789abcdef0123");
  struct {
    const char* What;
    std::function<TBlockCipher*(void*)> Make;
    std::vector<std::string> RoundKeys;
  } const cases[] = {
      {"AES-128",
       [&](void* at) { return new (at) TAesCipher(aesKey); },
       {Unhex("d014f9a8 c9ee2589 e13f0cc8 b6630ca6")}},
      {"DES",
       [&](void* at) { return new (at) TDesCipher(desKeys.substr(0, 8)); },
       {ScheduleBytes(desKeys.substr(0, 8))}},
      {"triple DES",
       [&](void* at) { return new (at) T3DesCipher(desKeys); },
       {ScheduleBytes(desKeys.substr(0, 8)), ScheduleBytes(desKeys.substr(8, 8)), ScheduleBytes(desKeys.substr(16))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    alignas(std::max_align_t) std::array<char, 1024> storage{};
    static_assert(sizeof(TAesCipher) <= sizeof storage && sizeof(T3DesCipher) <= sizeof storage);
    const std::string_view held(storage.data(), storage.size());
    TBlockCipher* cipher = c.Make(storage.data());
    std::vector<std::string> secrets = c.RoundKeys;
    secrets.push_back(cipher->GetChainVector());  // the IV and CV: the encryption of the zero block
    for (const std::string& secret : secrets) ASSERT_NE(held.find(secret), std::string_view::npos) << Hex(secret);
    cipher->~TBlockCipher();
    for (const std::string& secret : secrets) EXPECT_EQ(held.find(secret), std::string_view::npos) << Hex(secret);
  }
}

}  // namespace
