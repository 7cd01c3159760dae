#include "snmp/keycache.h"

#include <algorithm>

#include "crypto/digests.h"

namespace {

constexpr int32_t PasswordStretch = 1048576;  // octets of repeated password a key is digested from

// Overwrites the bytes with zeros through a volatile pointer, a store the compiler may not drop
// as dead, then empties the string. Whether the zeros land cannot be seen from a test, so this
// stays as plain as it can be. Every string wiped here is wiped before it is assigned again, so
// no secret byte lies beyond size().
void Wipe(std::string& s) {
  volatile char* bytes = s.data();
  for (size_t i = 0; i < s.size(); ++i) bytes[i] = 0;
  s.clear();
}

// Ku of RFC 3414 A.2: the digest of the repeated password; empty for an empty password.
std::string Stretch(TV3Auth digest, std::string_view password) {
  return digest == TV3Auth::AuthSHA1 ? StretchDigestSha1(password, PasswordStretch)
                                     : StretchDigestMd5(password, PasswordStretch);
}

// Kul of RFC 3414 A.2: Ku localised to the engine.
std::string Localise(TV3Auth digest, std::string_view ku, std::string_view engineId) {
  std::string localised;
  localised.reserve(2 * ku.size() + engineId.size());
  localised.append(ku).append(engineId).append(ku);
  std::string key = digest == TV3Auth::AuthSHA1 ? DigestSha1(localised) : DigestMd5(localised);
  Wipe(localised);
  return key;
}

}  // namespace

std::string LocaliseKey(TV3Auth digest, std::string_view password, std::string_view engineId) {
  std::string ku = Stretch(digest, password);
  if (ku.empty()) return {};  // an empty password cannot be stretched
  std::string key = Localise(digest, ku, engineId);
  Wipe(ku);  // Ku opens the user's keys on every engine
  return key;
}

TKeyCache::TKeyCache(size_t capacity) : FCapacity(std::max<size_t>(capacity, 1)) {
  FEntries.reserve(FCapacity);
  FStretched.reserve(StretchedCapacity);
}

TKeyCache::~TKeyCache() { Clear(); }

std::string TKeyCache::Key(TKeyRole role, TV3Auth digest, std::string_view password, std::string_view engineId) {
  std::lock_guard<std::mutex> hold(FLock);
  const TEntry* entry = Find(role, digest, password, engineId);
  return entry ? entry->Key : std::string();
}

std::string TKeyCache::ExtendedKey(TKeyRole role, TV3Auth digest, std::string_view password,
                                   std::string_view engineId) {
  std::lock_guard<std::mutex> hold(FLock);
  TEntry* entry = Find(role, digest, password, engineId);
  if (!entry) return {};
  if (entry->Extension.empty()) entry->Extension = LocaliseKey(digest, entry->Key, engineId);
  std::string extended;
  extended.reserve(entry->Key.size() + entry->Extension.size());
  extended.append(entry->Key).append(entry->Extension);
  return extended;
}

bool TKeyCache::Holds(TV3Auth digest, std::string_view password, std::string_view engineId) const {
  std::lock_guard<std::mutex> hold(FLock);
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [&](const TEntry& entry) { return entry.Matches(digest, password, engineId); });
}

void TKeyCache::Clear() {
  std::lock_guard<std::mutex> hold(FLock);
  for (std::vector<TEntry>* entries : {&FEntries, &FStretched}) {
    for (TEntry& entry : *entries) entry.Drop();
    entries->clear();
  }
  for (std::string& password : FRolePassword) Wipe(password);
}

bool TKeyCache::TEntry::Matches(TV3Auth digest, std::string_view password, std::string_view engineId) const {
  return !Password.empty() && Digest == digest && Password == password && EngineId == engineId;
}

void TKeyCache::TEntry::Drop() {
  Wipe(Password);
  Wipe(Key);
  Wipe(Extension);
  LastUse = 0;
}

TKeyCache::TEntry* TKeyCache::Find(TKeyRole role, TV3Auth digest, std::string_view password,
                                   std::string_view engineId) {
  // A record without a password (one that only reads a message's header, say) must not cost
  // the user's keys, so an empty password leaves everything as it is.
  if (password.empty()) return nullptr;
  std::string& previous = FRolePassword[static_cast<size_t>(role)];
  if (previous != password) {
    const std::string& other = FRolePassword[1 - static_cast<size_t>(role)];
    if (previous != other) DropPassword(previous);
    Wipe(previous);
    previous.assign(password);
  }
  if (TEntry* entry = Use(FEntries, digest, password, engineId)) return entry;
  std::string key = Localise(digest, StretchedPassword(digest, password), engineId);
  return Store(FEntries, FCapacity, digest, password, engineId, std::move(key));
}

const std::string& TKeyCache::StretchedPassword(TV3Auth digest, std::string_view password) {
  if (TEntry* entry = Use(FStretched, digest, password, {})) return entry->Key;
  return Store(FStretched, StretchedCapacity, digest, password, {}, Stretch(digest, password))->Key;
}

TKeyCache::TEntry* TKeyCache::Use(std::vector<TEntry>& entries, TV3Auth digest, std::string_view password,
                                  std::string_view engineId) {
  for (TEntry& entry : entries) {
    if (entry.Matches(digest, password, engineId)) {
      entry.LastUse = ++FUses;
      return &entry;
    }
  }
  return nullptr;
}

TKeyCache::TEntry* TKeyCache::Store(std::vector<TEntry>& entries, size_t capacity, TV3Auth digest,
                                    std::string_view password, std::string_view engineId, std::string key) {
  TEntry* slot;
  if (entries.size() < capacity) {
    slot = &entries.emplace_back();  // within the reserve: nothing moves
  } else {
    // Dropped entries have LastUse 0, so they are taken before any entry in use.
    slot = &*std::min_element(entries.begin(), entries.end(),
                              [](const TEntry& a, const TEntry& b) { return a.LastUse < b.LastUse; });
    slot->Drop();
  }
  slot->Digest = digest;
  slot->Password.assign(password);
  slot->EngineId.assign(engineId);
  slot->Key = std::move(key);
  slot->LastUse = ++FUses;
  return slot;
}

// Entries stay where they are, wiped and marked unused: moving them would leave copies of short
// passwords behind in the moved-from strings.
void TKeyCache::DropPassword(std::string_view password) {
  if (password.empty()) return;
  for (std::vector<TEntry>* entries : {&FEntries, &FStretched})
    for (TEntry& entry : *entries)
      if (entry.Password == password) entry.Drop();
}

TKeyCache& SharedKeyCache() {
  static TKeyCache cache;
  return cache;
}
