// The record and the key cache leave no password or key in the memory they give back. This
// program replaces operator new and delete so that every block freed while a message is decoded
// can be searched, which is why it is a program of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/digests.h"
#include "hexfixture.h"
#include "snmp/keycache.h"
#include "snmp/snmprec.h"
#include "support/tempfolder.h"

namespace {

// Each block carries its size in front of it, so that a freed block can be searched whole.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// While a search is set, each freed block is searched for its secrets.
struct TSearch {
  std::vector<std::string> Secrets;
  std::vector<int> Found;  // blocks that held each secret
};
TSearch* search = nullptr;

void* Allocate(std::size_t size) noexcept {
  char* block = static_cast<char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void* AllocateOrThrow(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}

void Release(void* p) noexcept {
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

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

// The blocks freed while `run` runs that hold each secret.
template <typename Run>
std::vector<int> FoundInFreedBlocks(const std::vector<std::string>& secrets, Run run) {
  TSearch searching{secrets, std::vector<int>(secrets.size())};
  search = &searching;
  run();
  search = nullptr;
  return searching.Found;
}

// The captured authPriv trap (SHA-1, DES, "maplesyrup" for both passwords) decoded under each
// cipher, with the record's own settings and then through a table of users made and dropped
// on the way, the cache cold before and emptied after, so that every key is derived, used,
// copied and dropped on the way.
TEST(FreedMemory, HoldsNoPasswordOrKeyOnceARecordHasDecodedAndTheCacheIsEmptied) {
  const std::string message = HexBytes(ReadFile(TEST_DATA_DIR "/v3-authpriv-des-trap.hex"));
  TSNMPRec reader;  // no password: it reads the engine id and fails at the check
  ASSERT_FALSE(reader.ParseMessage(message));
  const std::string password = "maplesyrup";
  const std::string ku = StretchDigestSha1(password, 1048576);
  const std::string key(LocaliseKey(TV3Auth::AuthSHA1, password, reader.AuthEngineID));
  const std::string extension(LocaliseKey(TV3Auth::AuthSHA1, key, reader.AuthEngineID));
  ASSERT_EQ(key.size(), 20u);
  // Sixteen octets of each, so that a copy of part of a key, as a cipher takes it, is found too.
  std::vector<std::string> secrets = {password, ku.substr(0, 16), key.substr(0, 16), extension.substr(0, 16)};
  for (const char pad : {'\x36', '\x5c'}) {  // the HMAC's padded keys
    std::string padded = key.substr(0, 16);
    for (char& c : padded) c ^= pad;
    secrets.push_back(padded);
  }

  // The search itself finds a key in a block freed unwiped.
  const std::vector<int> plain = FoundInFreedBlocks(secrets, [&] { delete new std::string(key + "!"); });
  EXPECT_GT(plain[2], 0);

  SharedKeyCache().Clear();
  bool decoded[2] = {false, false};  // with the record's settings, through the table
  const std::vector<int> found = FoundInFreedBlocks(secrets, [&] {
    TSNMPRec rec;
    rec.AuthMode = TV3Auth::AuthSHA1;
    rec.Password = password;
    rec.PrivPassword = password;
    TUsmUsers users;  // each user replaces the one before, of the same name
    for (const bool table : {false, true}) {
      rec.Users = table ? &users : nullptr;
      for (const TV3Priv priv : {TV3Priv::PrivDES, TV3Priv::Priv3DES, TV3Priv::PrivAES}) {
        rec.PrivMode = priv;
        users.Add({reader.UserName, TV3Auth::AuthSHA1, TSecretBytes(password), priv, TSecretBytes(password)});
        const bool result = rec.ParseMessage(message);
        if (priv == TV3Priv::PrivDES) decoded[table] = result;
      }
    }
    SharedKeyCache().Clear();
  });
  EXPECT_TRUE(decoded[0]);
  EXPECT_TRUE(decoded[1]);
  const char* const names[] = {"password", "Ku", "key", "extension", "key xor ipad", "key xor opad"};
  for (std::size_t i = 0; i < secrets.size(); ++i) EXPECT_EQ(found[i], 0) << names[i];
}

}  // namespace
