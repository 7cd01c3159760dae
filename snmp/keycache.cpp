#include "snmp/keycache.h"

#include <algorithm>

#include "snmp/usmdigest.h"

namespace {

// Ku of RFC 3414 A.2: the digest of the repeated password; empty for an empty password.
TSecretBytes Stretch(TV3Auth digest, std::string_view password) { return TSecretBytes(UsmStretch(digest, password)); }

// Kul of RFC 3414 A.2: Ku localised to the engine.
TSecretBytes Localise(TV3Auth digest, std::string_view ku, std::string_view engineId) {
  TSecretBytes localised;
  localised.reserve(2 * ku.size() + engineId.size());
  localised.append(ku).append(engineId).append(ku);
  return TSecretBytes(UsmDigest(digest, localised));
}

}  // namespace

TSecretBytes LocaliseKey(TV3Auth digest, std::string_view password, std::string_view engineId) {
  const TSecretBytes ku = Stretch(digest, password);  // Ku opens the user's keys on every engine
  if (ku.empty()) return {};                          // an empty password cannot be stretched
  return Localise(digest, ku, engineId);
}

TKeyCache::TKeyCache(size_t capacity) : FCapacity(std::max<size_t>(capacity, 1)) {
  FEntries.reserve(FCapacity);
  FStretched.reserve(StretchedCapacity);
}

TKeyCache::~TKeyCache() { Clear(); }

TSecretBytes TKeyCache::Key(TKeyRole role, TV3Auth digest, std::string_view password, std::string_view engineId) {
  std::lock_guard<std::mutex> hold(FLock);
  const TEntry* entry = Find(role, digest, password, engineId);
  return entry ? entry->Key : TSecretBytes();
}

TSecretBytes TKeyCache::ExtendedKey(TKeyRole role, TV3Auth digest, std::string_view password,
                                    std::string_view engineId) {
  std::lock_guard<std::mutex> hold(FLock);
  TEntry* entry = Find(role, digest, password, engineId);
  if (!entry) return {};
  if (entry->Extension.empty()) entry->Extension = LocaliseKey(digest, entry->Key, engineId);
  TSecretBytes extended;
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
  for (TSecretBytes& password : FRolePassword) password.clear();
}

bool TKeyCache::TEntry::Matches(TV3Auth digest, std::string_view password, std::string_view engineId) const {
  // The engine first: it tells apart the most entries.
  return !Password.empty() && Digest == digest && EngineId == engineId && Password == password;
}

void TKeyCache::TEntry::Drop() {
  Password.clear();
  Key.clear();
  Extension.clear();
  LastUse = 0;
}

TKeyCache::TEntry* TKeyCache::Find(TKeyRole role, TV3Auth digest, std::string_view password,
                                   std::string_view engineId) {
  // A record without a password (one that only reads a message's header, say) must not cost
  // the user's keys, so an empty password leaves everything as it is.
  if (password.empty()) return nullptr;
  if (role != TKeyRole::Listed) {
    TSecretBytes& previous = FRolePassword[static_cast<size_t>(role)];
    if (previous != password) {
      const TSecretBytes& other = FRolePassword[1 - static_cast<size_t>(role)];
      if (previous != other) DropPassword(previous);
      previous = password;
    }
  }
  if (TEntry* entry = Use(FEntries, digest, password, engineId)) return entry;
  return Store(FEntries, FCapacity, digest, password, engineId,
               Localise(digest, StretchedPassword(digest, password), engineId));
}

const TSecretBytes& TKeyCache::StretchedPassword(TV3Auth digest, std::string_view password) {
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
                                    std::string_view password, std::string_view engineId, TSecretBytes key) {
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
  slot->Password = password;
  slot->EngineId.assign(engineId);
  slot->Key = std::move(key);
  slot->LastUse = ++FUses;
  return slot;
}

// Entries stay where they are, wiped and marked unused, and Store takes them first.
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
