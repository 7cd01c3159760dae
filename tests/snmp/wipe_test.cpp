// The record and the key cache leave no password or key in the memory they give back. Every block
// freed while a message is decoded is searched (tests/common/freedblocks.h), which is why this is
// a program of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/digests.h"
#include "hexfixture.h"
#include "snmp/keycache.h"
#include "snmp/snmprec.h"
#include "support/tempfolder.h"
#include "tests/common/freedblocks.h"

namespace {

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
