// Localised SNMPv3 keys (RFC 3414 A.2) kept from message to message, so that a message from an
// engine already seen is checked and decrypted without the 1 MiB password stretch.
//
// What a TKeyCache promises:
// - Key() gives exactly LocaliseKey(digest, password, engineId); ExtendedKey() gives that key
//   followed by the key localised once more as if it were a password (the 32 octets that triple
//   DES needs, and the longer AES keys as Cisco extends them). An empty password has no key: both give the empty string
//   and nothing is kept.
// - It holds at most `capacity` localised keys, one per (digest, password, engine id); a new one
//   beyond that replaces the least recently used. Beside them it keeps the stretched password
//   (Ku, which needs no engine) of each password and digest in use, so that a new engine costs
//   one short digest rather than the stretch; only the extension of triple DES, a stretch of the
//   localised key itself, is paid once per engine.
// - It holds keys of current passwords only. Each call names the role of its password (the
//   user's authentication or privacy password); when a role comes with a password other than
//   its previous one, everything kept for the previous one goes, unless the other role still
//   uses it. An empty password changes nothing; Clear() is there for taking a password away.
//   The passwords of a table of users (TKeyRole::Listed) are all current at once: they change
//   no role, and their keys stay until they are the least recently used or Clear() drops them,
//   which whoever replaces the table calls.
// - Keys and passwords are held as TSecretBytes (crypto/secretbytes.h), so what goes (replaced,
//   dropped for a password change, Clear(), destruction) is overwritten with zeros. The copies
//   that callers get are TSecretBytes of their own.
// - Every call may come from any thread: one mutex guards the whole state, and a miss derives
//   the key while holding it, so a key is never derived twice at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/secretbytes.h"
#include "snmp/v3modes.h"

// The password localised to an engine (RFC 3414 A.2): the digest of the first 1048576 octets of
// the repeated password, then the digest of that digest, the engine id and the digest again.
// As long as the digest (16 octets with AuthMD5, 20 with AuthSHA1, up to 64 with AuthSHA512); empty
// for an empty password. Derived afresh on every call.
TSecretBytes LocaliseKey(TV3Auth digest, std::string_view password, std::string_view engineId);

// Whose password a key comes from: the authentication or privacy password of a record's own
// user settings, or either password of a user in a table (snmp/usmuser.h).
enum class TKeyRole : uint8_t { Auth, Priv, Listed };

class TKeyCache {
 public:
  // Room for the engines of a receiver's agents, or of a fuzzer's corpus, which thrashes a
  // smaller cache; a lookup scans every entry and still takes well under a microsecond.
  static constexpr size_t DefaultCapacity = 64;

  explicit TKeyCache(size_t capacity = DefaultCapacity);
  TKeyCache(const TKeyCache&) = delete;
  TKeyCache& operator=(const TKeyCache&) = delete;
  ~TKeyCache();

  TSecretBytes Key(TKeyRole role, TV3Auth digest, std::string_view password, std::string_view engineId);
  TSecretBytes ExtendedKey(TKeyRole role, TV3Auth digest, std::string_view password, std::string_view engineId);

  // Whether an entry for (digest, password, engine id) is held; it does not count as a use.
  bool Holds(TV3Auth digest, std::string_view password, std::string_view engineId) const;

  // Drops every entry and forgets both roles' passwords.
  void Clear();

 private:
  // One for each digest and each role's password, and room for a table of several users, so
  // that a new engine seldom costs a stretch.
  static constexpr size_t StretchedCapacity = 16;

  // A localised key, or with an empty EngineId in FStretched, a stretched password.
  struct TEntry {
    TV3Auth Digest = TV3Auth::AuthMD5;
    TSecretBytes Password;  // empty while the entry is unused
    std::string EngineId;
    TSecretBytes Key;
    TSecretBytes Extension;  // Key localised once more; empty until triple DES asks for it
    uint64_t LastUse = 0;    // FUses when last looked up; the smallest goes first

    bool Matches(TV3Auth digest, std::string_view password, std::string_view engineId) const;
    // Empties the secrets, which wipes them, and marks the entry unused.
    void Drop();
  };

  // The entry for the key, after the role's password is brought up to date; null for an empty
  // password. This and the helpers below run with FLock held.
  TEntry* Find(TKeyRole role, TV3Auth digest, std::string_view password, std::string_view engineId);
  const TSecretBytes& StretchedPassword(TV3Auth digest, std::string_view password);
  TEntry* Use(std::vector<TEntry>& entries, TV3Auth digest, std::string_view password, std::string_view engineId);
  TEntry* Store(std::vector<TEntry>& entries, size_t capacity, TV3Auth digest, std::string_view password,
                std::string_view engineId, TSecretBytes key);
  void DropPassword(std::string_view password);

  mutable std::mutex FLock;
  size_t FCapacity;
  // Both reserved to their capacity, so entries never move in memory.
  std::vector<TEntry> FEntries;
  std::vector<TEntry> FStretched;
  TSecretBytes FRolePassword[2];  // the last password of TKeyRole::Auth and TKeyRole::Priv
  uint64_t FUses = 0;
};

// The process's cache, which TSNMPRec's authentication check and decryption take their keys
// from. It is process-wide rather than a member of the record because records are copied and
// passed around freely, and a cache inside each would start cold in every copy or spread keys
// into it; one cache serves the receiver's Reply, snmpdecode's record and the secure fuzz
// target's signer and record alike. Records with different passwords in one process take turns:
// each change of a role's password drops the other's keys, which costs time, never a wrong key.
// A record that checks messages against a table of users asks for its users' keys as Listed, so
// that its users never drop each other's.
// Decoding runs on one thread today; the mutex keeps the cache safe should that change.
TKeyCache& SharedKeyCache();
