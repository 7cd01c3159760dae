// The cache of localised keys: the same bytes as a fresh derivation for every digest, password
// and engine, least-recently-used replacement, what a password change drops and what a table's
// passwords keep, and a record whose passwords change between messages. That nothing is left in
// freed memory is wipe_test.cpp's.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "hexfixture.h"
#include "snmp/keycache.h"
#include "snmp/snmprec.h"
#include "support/tempfolder.h"

namespace {

const TV3Auth kDigests[] = {TV3Auth::AuthMD5,    TV3Auth::AuthSHA1,   TV3Auth::AuthSHA224,
                            TV3Auth::AuthSHA256, TV3Auth::AuthSHA384, TV3Auth::AuthSHA512};

const std::string kEngines[] = {
    HexBytes("00 00 00 00 00 00 00 00 00 00 00 02"),  // RFC 3414 A.3
    HexBytes("80 00 21 9C 01 02 03 04 05"),
    "",
    std::string("\x80\x00\x00\x01", 4),  // zero octets must not end a comparison
    std::string(32, '\xFF'),
};

// What the record derives afresh, stretch and all.
std::string FreshKey(TV3Auth digest, const std::string& password, const std::string& engine) {
  TSNMPRec rec;
  rec.AuthMode = digest;
  rec.AuthEngineID = engine;
  return std::string(rec.DeriveKey(password));
}

std::string FreshExtendedKey(TV3Auth digest, const std::string& password, const std::string& engine) {
  const std::string key = FreshKey(digest, password, engine);
  return key + FreshKey(digest, key, engine);
}

// Pairs of authentication and privacy passwords, both kept at once.
struct TPasswords {
  const char* Name;
  std::string Auth;
  std::string Priv;
};

const TPasswords kPasswordPairs[] = {
    {"the same for both roles", "maplesyrup", "maplesyrup"},
    {"one octet apart", "maplesyrup", "maplesyrupp"},
    {"one octet and longer than a stretch piece", "x", std::string(5000, 'q')},
    {"longer than a digest block", std::string(70, 'p'), "maplesyrup"},
    {"apart only after a zero octet", std::string("maple\0syrup", 11), std::string("maple\0toast", 11)},
};

TEST(KeyCache, GivesTheFreshKeysForEveryDigestPasswordAndEngine) {
  for (const TPasswords& pair : kPasswordPairs) {
    SCOPED_TRACE(pair.Name);
    TKeyCache cache(64);
    // First every key is derived, then every one comes back from the cache, in another order.
    for (const TV3Auth digest : kDigests) {
      for (const std::string& engine : kEngines) {
        EXPECT_EQ(cache.Key(TKeyRole::Auth, digest, pair.Auth, engine), FreshKey(digest, pair.Auth, engine));
        EXPECT_EQ(cache.Key(TKeyRole::Priv, digest, pair.Priv, engine), FreshKey(digest, pair.Priv, engine));
      }
    }
    for (auto digest = std::rbegin(kDigests); digest != std::rend(kDigests); ++digest) {
      for (auto engine = std::rbegin(kEngines); engine != std::rend(kEngines); ++engine) {
        ASSERT_TRUE(cache.Holds(*digest, pair.Auth, *engine));
        ASSERT_TRUE(cache.Holds(*digest, pair.Priv, *engine));
        EXPECT_EQ(cache.ExtendedKey(TKeyRole::Priv, *digest, pair.Priv, *engine),
                  FreshExtendedKey(*digest, pair.Priv, *engine));
        EXPECT_EQ(cache.Key(TKeyRole::Auth, *digest, pair.Auth, *engine), FreshKey(*digest, pair.Auth, *engine));
      }
    }
  }
}

TEST(KeyCache, ExtendedKeyAskedFirstIsTheFreshOneAndLeavesTheKeyRight) {
  for (const TV3Auth digest : kDigests) {
    TKeyCache cache;
    EXPECT_EQ(cache.ExtendedKey(TKeyRole::Priv, digest, "maplesyrup", kEngines[1]),
              FreshExtendedKey(digest, "maplesyrup", kEngines[1]));
    EXPECT_EQ(cache.Key(TKeyRole::Priv, digest, "maplesyrup", kEngines[1]),
              FreshKey(digest, "maplesyrup", kEngines[1]));
  }
}

// Lookups, one after the other, into a cache of three, and the engines held after each.
struct TEvictionStep {
  enum { Key, Extended, Look } Kind;
  size_t Engine;     // index into kEngines
  const char* Held;  // one character per engine of kEngines: '1' held, '0' not
};

TEST(KeyCache, ANewEntryBeyondTheCapacityReplacesTheLeastRecentlyUsed) {
  const TEvictionStep steps[] = {
      {TEvictionStep::Key, 0, "10000"},      {TEvictionStep::Key, 1, "11000"},
      {TEvictionStep::Key, 2, "11100"},      {TEvictionStep::Key, 3, "01110"},  // 0 was the oldest
      {TEvictionStep::Key, 1, "01110"},                                         // a hit changes nothing held
      {TEvictionStep::Key, 4, "01011"},       // 2 is now the oldest, 1 having been used
      {TEvictionStep::Extended, 3, "01011"},  // counts as a use of 3
      {TEvictionStep::Look, 1, "01011"},      // looking does not count as a use of 1
      {TEvictionStep::Key, 0, "10011"},      {TEvictionStep::Key, 2, "10110"},
      {TEvictionStep::Key, 1, "11100"},  // in the place of 3, which had an extension
      {TEvictionStep::Extended, 1, "11100"},
  };
  TKeyCache cache(3);
  std::string first[std::size(kEngines)];
  for (size_t i = 0; i < std::size(steps); ++i) {
    const TEvictionStep& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    const std::string& engine = kEngines[step.Engine];
    if (step.Kind == TEvictionStep::Look) {
      cache.Holds(TV3Auth::AuthSHA1, "maplesyrup", engine);
    } else {
      std::string key(cache.Key(TKeyRole::Auth, TV3Auth::AuthSHA1, "maplesyrup", engine));
      if (step.Kind == TEvictionStep::Extended) {
        const std::string extended(cache.ExtendedKey(TKeyRole::Auth, TV3Auth::AuthSHA1, "maplesyrup", engine));
        EXPECT_EQ(extended, FreshExtendedKey(TV3Auth::AuthSHA1, "maplesyrup", engine));
        key = extended.substr(0, key.size());
      }
      // An evicted key derived again is the same key.
      if (first[step.Engine].empty()) first[step.Engine] = key;
      EXPECT_EQ(key, first[step.Engine]);
    }
    for (size_t e = 0; e < std::size(kEngines); ++e)
      EXPECT_EQ(cache.Holds(TV3Auth::AuthSHA1, "maplesyrup", kEngines[e]), step.Held[e] == '1') << "engine " << e;
  }
  EXPECT_EQ(first[0], FreshKey(TV3Auth::AuthSHA1, "maplesyrup", kEngines[0]));
}

// The keys of `password` held for both digests and two engines.
bool HoldsAnyOf(const TKeyCache& cache, const std::string& password) {
  for (const TV3Auth digest : kDigests)
    for (const std::string& engine : {kEngines[0], kEngines[1]})
      if (cache.Holds(digest, password, engine)) return true;
  return false;
}

void AskForAll(TKeyCache& cache, TKeyRole role, const std::string& password) {
  for (const TV3Auth digest : kDigests)
    for (const std::string& engine : {kEngines[0], kEngines[1]}) cache.Key(role, digest, password, engine);
}

TEST(KeyCache, AnotherPasswordForARoleDropsEveryKeyOfThePreviousOne) {
  for (const TKeyRole role : {TKeyRole::Auth, TKeyRole::Priv}) {
    TKeyCache cache;
    AskForAll(cache, role, "alphapass");
    ASSERT_TRUE(HoldsAnyOf(cache, "alphapass"));
    EXPECT_EQ(cache.Key(role, TV3Auth::AuthMD5, "bravopass", kEngines[0]),
              FreshKey(TV3Auth::AuthMD5, "bravopass", kEngines[0]));
    EXPECT_FALSE(HoldsAnyOf(cache, "alphapass"));
    EXPECT_TRUE(cache.Holds(TV3Auth::AuthMD5, "bravopass", kEngines[0]));
  }
}

TEST(KeyCache, APasswordTheOtherRoleStillUsesStaysUntilThatRoleChangesToo) {
  TKeyCache cache;
  AskForAll(cache, TKeyRole::Auth, "alphapass");
  AskForAll(cache, TKeyRole::Priv, "alphapass");
  AskForAll(cache, TKeyRole::Auth, "bravopass");
  EXPECT_TRUE(HoldsAnyOf(cache, "alphapass"));
  AskForAll(cache, TKeyRole::Priv, "charliepass");
  EXPECT_FALSE(HoldsAnyOf(cache, "alphapass"));
  EXPECT_TRUE(HoldsAnyOf(cache, "bravopass"));
  EXPECT_TRUE(HoldsAnyOf(cache, "charliepass"));
}

// A table's users, asked for in turn as a receiver meets their messages, all keep their keys,
// and a role's change drops only what that role used.
TEST(KeyCache, ListedPasswordsAreAllCurrentAndChangeNoRole) {
  TKeyCache cache;
  AskForAll(cache, TKeyRole::Auth, "alphapass");
  for (const char* listed : {"bravopass", "charliepass", "deltapass", "bravopass"}) {
    EXPECT_EQ(cache.Key(TKeyRole::Listed, TV3Auth::AuthSHA1, listed, kEngines[1]),
              FreshKey(TV3Auth::AuthSHA1, listed, kEngines[1]));
    AskForAll(cache, TKeyRole::Listed, listed);
  }
  AskForAll(cache, TKeyRole::Auth, "echopass");
  EXPECT_FALSE(HoldsAnyOf(cache, "alphapass"));
  for (const char* listed : {"bravopass", "charliepass", "deltapass"}) EXPECT_TRUE(HoldsAnyOf(cache, listed)) << listed;
  cache.Clear();
  EXPECT_FALSE(HoldsAnyOf(cache, "bravopass"));
}

TEST(KeyCache, AnEmptyPasswordHasNoKeyAndDropsNothing) {
  for (const TKeyRole role : {TKeyRole::Auth, TKeyRole::Priv, TKeyRole::Listed}) {
    TKeyCache cache;
    AskForAll(cache, role, "alphapass");
    for (const TV3Auth digest : kDigests) {
      EXPECT_EQ(cache.Key(role, digest, "", kEngines[0]), "");
      EXPECT_EQ(cache.ExtendedKey(role, digest, "", kEngines[0]), "");
      EXPECT_FALSE(cache.Holds(digest, "", kEngines[0]));
    }
    EXPECT_TRUE(HoldsAnyOf(cache, "alphapass"));
  }
}

TEST(KeyCache, ClearDropsEverythingAndTheKeysComeBackTheSame) {
  TKeyCache cache;
  const std::string before(cache.ExtendedKey(TKeyRole::Priv, TV3Auth::AuthMD5, "alphapass", kEngines[1]));
  AskForAll(cache, TKeyRole::Auth, "bravopass");
  cache.Clear();
  EXPECT_FALSE(HoldsAnyOf(cache, "alphapass"));
  EXPECT_FALSE(HoldsAnyOf(cache, "bravopass"));
  EXPECT_EQ(cache.ExtendedKey(TKeyRole::Priv, TV3Auth::AuthMD5, "alphapass", kEngines[1]), before);
}

TEST(KeyCache, ThreadsSharingASmallCacheGetTheRightKeys) {
  TKeyCache cache(2);  // smaller than the engines used, so entries are replaced all along
  std::vector<std::string> expected;
  for (const std::string& engine : kEngines) expected.push_back(FreshKey(TV3Auth::AuthMD5, "maplesyrup", engine));
  bool right[2] = {true, true};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round)
        for (size_t e = 0; e < std::size(kEngines); ++e)
          if (cache.Key(TKeyRole::Auth, TV3Auth::AuthMD5, "maplesyrup", kEngines[(e + t) % std::size(kEngines)]) !=
              expected[(e + t) % std::size(kEngines)])
            right[t] = false;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(right[0]);
  EXPECT_TRUE(right[1]);
}

// The captured authPriv trap (SHA-1, DES, "maplesyrup" for both) decoded by one record, as the
// receiver does, while its settings change between messages: a key kept for earlier settings
// must never decode a message under later ones.
TEST(KeyCache, ARecordsChangedSettingsTakeEffectAtTheNextMessage) {
  const std::string message = HexBytes(ReadFile(TEST_DATA_DIR "/v3-authpriv-des-trap.hex"));
  struct {
    const char* What;
    TV3Auth Auth;
    const char* Password;
    const char* PrivPassword;
    bool Decodes;  // authenticated, decrypted and the sender's binding found
  } const steps[] = {
      {"the sender's settings", TV3Auth::AuthSHA1, "maplesyrup", "maplesyrup", true},
      {"another authentication password", TV3Auth::AuthSHA1, "maplesyrupp", "maplesyrup", false},
      {"the sender's settings again", TV3Auth::AuthSHA1, "maplesyrup", "maplesyrup", true},
      {"another privacy password", TV3Auth::AuthSHA1, "maplesyrup", "maplesyrupp", false},
      {"MD5", TV3Auth::AuthMD5, "maplesyrup", "maplesyrup", false},
      {"no privacy password", TV3Auth::AuthSHA1, "maplesyrup", "", false},
      {"the sender's settings at last", TV3Auth::AuthSHA1, "maplesyrup", "maplesyrup", true},
  };
  TSNMPRec rec;
  rec.PrivMode = TV3Priv::PrivDES;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.What);
    rec.AuthMode = step.Auth;
    rec.Password = step.Password;
    rec.PrivPassword = step.PrivPassword;
    const bool result = rec.ParseMessage(message);
    bool found = false;
    for (const TSNMPMib& mib : rec.BindingList)
      found = found || (mib.ObjectId == "1.3.6.1.4.1.8743.1.3.1.0" && mib.ValueText == "5");
    EXPECT_EQ(result && found, step.Decodes);
    if (step.Decodes) {
      EXPECT_EQ(rec.PrivKey, FreshKey(TV3Auth::AuthSHA1, "maplesyrup", rec.AuthEngineID));
    }
  }
}

}  // namespace
