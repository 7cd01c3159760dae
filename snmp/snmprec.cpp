#include "snmp/snmprec.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "crypto/bytes.h"
#include "crypto/ciphers.h"
#include "snmp/asn1util.h"
#include "snmp/keycache.h"
#include "snmp/netutil.h"
#include "snmp/usmdigest.h"
#include "snmp/usmprivacy.h"

namespace {

constexpr int32_t TrapPdu = 0xA4;  // the SNMPv1 Trap-PDU
constexpr int32_t OctetString = 0x04;
constexpr int32_t Sequence = 0x30;
constexpr int32_t UserSecurityModel = 3;

// Equal lengths assumed. Every octet is compared whatever the earlier ones gave, so the time
// taken tells a forger nothing about how much of a guessed code was right.
bool SameOctetsInFixedTime(std::string_view a, std::string_view b) {
  uint8_t difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

// The security level that a user's passwords and cipher give.
TV3Flags LevelOf(const TUsmUser& user) {
  if (user.AuthPassword.empty()) return TV3Flags::NoAuthNoPriv;
  return user.Priv ? TV3Flags::AuthPriv : TV3Flags::AuthNoPriv;
}

// Whether a decrypted scoped PDU begins as one must (RFC 3412 6): a SEQUENCE whose content lies
// within it, holding contextEngineID and contextName, two OCTET STRINGs that fit, then a PDU's
// tag. A wrong key gives random octets, which pass this once in millions; reading it costs
// nothing. The indefinite form and lengths of more than four octets, which the BER reader reads
// as other lengths, are not taken.
bool BeginsAsScopedPdu(std::string_view plain) {
  if (plain.size() < 2 || static_cast<uint8_t>(plain[1]) == 0x80 || static_cast<uint8_t>(plain[1]) > 0x84) return false;
  int32_t pos = 1;
  if (const TBerContent item = LocateBerItem(plain, pos); item.Tag != Sequence || !item.Fits) return false;
  for (int i = 0; i < 2; ++i)
    if (const TBerContent item = LocateBerItem(plain, pos); item.Tag != OctetString || !item.Fits) return false;
  if (pos < 1 || static_cast<size_t>(pos) > plain.size()) return false;
  const auto pdu = static_cast<uint8_t>(plain[static_cast<size_t>(pos) - 1]);
  return pdu >= 0xA0 && pdu <= 0xA8;
}

// Position of the first content octet of the item whose identifier octet is at `pos`.
int32_t ContentPosition(std::string_view data, int32_t pos) {
  ++pos;
  ReadBerLength(data, pos);
  return pos;
}

// Walks one message with the BER reader. Items that are only passed or entered, and numbers,
// are read without making their text.
class TBerWalker {
 public:
  TBerWalker(std::string_view data, int32_t pos) : Data(data), Pos(pos) {}

  // Reads the next item into `text`; returns its tag.
  int32_t Read(std::string& text) { return ReadBerItem(Data, Pos, text); }
  // Reads the next item for its integer value.
  int32_t ReadInt() { return ReadBerNumber(Data, Pos); }
  // Reads the next item and forgets it (used to enter constructed items).
  int32_t Skip() { return SkipBerItem(Data, Pos); }
  // Reads the next item, its text a view: of the data itself where the text is the item's
  // content, which Data must then outlive, else of the text made in `octets`. Located, when
  // asked for, tells where the item's content is.
  int32_t Read(std::string_view& text, TOctetStore& octets, TBerContent* located = nullptr) {
    const TBerContent item = LocateBerItem(Data, Pos);
    if (located) *located = item;
    if (!item.Fits) {
      text = {};
    } else if (BerTextIsContent(item.Tag)) {
      text = item.Content;
    } else {
      char* start = octets.Reserve(MaxBerTextLength(item.Content.size()));
      text = octets.Commit(start, WriteBerText(start, item.Tag, item.Content));
    }
    return item.Tag;
  }

  std::string_view Data;
  int32_t Pos;
};

}  // namespace

TSNMPRec::TSNMPRec() = default;

TSNMPRec::~TSNMPRec() = default;

void TSNMPRec::Reset() {
  Version = 0;
  PDUType = 0;
  ErrorStatus = 0;
  ErrorIndex = 0;
  Community = "public";
  BindingList.clear();
  Flags = TV3Flags::NoAuthNoPriv;
  FlagReportable = false;
  ContextEngineID.clear();
  ContextName.clear();
  AuthEngineID.clear();
  AuthEngineBoots = 0;
  AuthEngineTime = 0;
  AuthEngineTimeStamp = 0;
  UserName.clear();
  AuthKey.clear();
  PrivKey.clear();
  FPrivacyParameters.clear();
  OldTrapEnterprise.clear();
  OldTrapHost.clear();
  OldTrapGen = 0;
  OldTrapSpec = 0;
  OldTrapTimeTicks = 0;
  Failure = TDecodeFailure::None;
}

TSNMPMibList::TSNMPMibList(const TSNMPMibList& Other) {
  FItems.reserve(Other.size());
  for (const TSNMPMib& mib : Other)
    FItems.push_back({FOctets.Keep(mib.ObjectId), FOctets.Keep(mib.ValueText), mib.ValueTag,
                      FOctets.Keep(mib.ValueOctets), mib.ValueFits});
}

TSNMPMibList& TSNMPMibList::operator=(const TSNMPMibList& Other) {
  if (this != &Other) *this = TSNMPMibList(Other);
  return *this;
}

void TSNMPMibList::clear() {
  // More bindings than an ordinary message has are given back.
  constexpr size_t KeptBindings = 1024;
  if (FItems.capacity() > KeptBindings)
    std::vector<TSNMPMib>().swap(FItems);
  else
    FItems.clear();
  FOctets.Clear();
}

void TSNMPRec::AddBinding(std::string_view oid, int32_t tag, std::string_view content) {
  TOctetStore& octets = BindingList.Octets();
  BindingList.Append() = {octets.Keep(oid), octets.Keep(BerContentText(tag, content)), tag, octets.Keep(content), true};
}

const char* DecodeFailureText(TDecodeFailure failure) {
  switch (failure) {
    case TDecodeFailure::None:
      return "decoded";
    case TDecodeFailure::Malformed:
      return "not decodable";
    case TDecodeFailure::UnknownUser:
      return "unknown SNMPv3 user";
    case TDecodeFailure::SecurityLevel:
      return "security level not allowed for the user";
    case TDecodeFailure::WrongDigest:
      return "wrong digest";
    case TDecodeFailure::CannotDecrypt:
      return "cannot decrypt";
    case TDecodeFailure::InvalidFlags:
      return "privacy without authentication";
  }
  return "not decodable";  // no other value is ever stored
}

bool IsSnmpPdu(int32_t PduType) { return PduType >= 0xA0 && PduType <= 0xA8; }

std::string NotDecodedReason(const TSNMPRec& Record, bool Decoded) {
  if (!Decoded) return DecodeFailureText(Record.Failure);
  if (IsSnmpPdu(Record.PDUType)) return "";
  char text[32];
  std::snprintf(text, sizeof text, "unknown PDU type 0x%02X", static_cast<unsigned>(Record.PDUType) & 0xFFu);
  return text;
}

bool TSNMPRec::ParseMessage(const std::string& message) {
  Failure = Decode(message);
  return Failure == TDecodeFailure::None;
}

TDecodeFailure TSNMPRec::Decode(const std::string& message) {
  Reset();
  if (message.size() < 2 || !(static_cast<uint8_t>(message[0]) & 0x20)) return TDecodeFailure::Malformed;

  // Bindings view the record's own copy of the message, and no more copies are made of it.
  TOctetStore& octets = BindingList.Octets();
  TBerWalker walk(octets.Keep(message), 2);
  int64_t bound = ReadBerLength(message, walk.Pos);
  if (static_cast<int64_t>(message.size()) < bound + 2) return TDecodeFailure::Malformed;

  Version = walk.ReadInt();
  if (Version == 3) {
    walk.Skip();  // msgGlobalData
    walk.Skip();  // msgID
    MaxSize = walk.ReadInt();
    std::string flags;
    walk.Read(flags);  // msgFlags
    const uint8_t f = flags.empty() ? 0 : static_cast<uint8_t>(flags[0]);
    FlagReportable = (f & 0x04) != 0;
    // Privacy without authentication is no security level at all: RFC 3412 7.2 step 5 discards it,
    // once its security parameters are read, as every other message turned away.
    const bool privacyWithoutAuthentication = (f & 0x03) == 2;
    Flags = (f & 0x03) == 1 ? TV3Flags::AuthNoPriv : (f & 0x03) == 3 ? TV3Flags::AuthPriv : TV3Flags::NoAuthNoPriv;
    const int32_t model = walk.ReadInt();  // msgSecurityModel

    const int32_t paramsPos = walk.Pos;
    std::string params;
    walk.Read(params);
    const bool usmRead = (model & 0xFF) == UserSecurityModel && !params.empty();
    int32_t authPos = 0;
    if (usmRead) {
      TBerWalker usm(params, 1);
      usm.Skip();  // UsmSecurityParameters SEQUENCE
      usm.Read(AuthEngineID);
      AuthEngineBoots = usm.ReadInt();
      AuthEngineTime = usm.ReadInt();
      AuthEngineTimeStamp = MillisecondTick();
      usm.Read(UserName);
      // The authentication octets in the whole message: the item's content position
      // inside the parameters, mapped back through the parameters' own content position.
      authPos = ContentPosition(message, paramsPos) + ContentPosition(params, usm.Pos) - 1;
      usm.Read(AuthKey);
      usm.Read(FPrivacyParameters);
    }

    if (privacyWithoutAuthentication) return TDecodeFailure::InvalidFlags;

    // Null while the user settings stand in for every user.
    const TUsmUser* user = nullptr;
    if (Users) {
      user = Users->Find(UserName);
      if (!user) return TDecodeFailure::UnknownUser;
      if (Flags != LevelOf(*user)) return TDecodeFailure::SecurityLevel;
    }

    // A message that asks for authentication is decoded only once its code is checked.
    if (Flags != TV3Flags::NoAuthNoPriv && (!usmRead || !VerifyAuthentication(message, authPos, user)))
      return TDecodeFailure::WrongDigest;

    // An encrypted scoped PDU is decrypted in place; padding after it stays and the
    // bound keeps the walk inside the new message.
    if (Flags == TV3Flags::AuthPriv) {
      const int32_t e = walk.Pos;
      std::string encrypted;
      if (walk.Read(encrypted) != OctetString) return TDecodeFailure::CannotDecrypt;
      std::optional<std::string> plain = DecryptScopedPdu(encrypted, user);
      // Without a table a wrong key's plaintext is decoded for what it is, as snmpdecode shows.
      if (!plain || (user && !BeginsAsScopedPdu(*plain))) return TDecodeFailure::CannotDecrypt;
      // The working message: what came before the encrypted PDU, then its plaintext.
      const size_t before = static_cast<size_t>(e) - 1;
      char* start = octets.Reserve(before + plain->size());
      const std::string_view decrypted =
          octets.Commit(start, std::copy(plain->begin(), plain->end(), std::copy_n(message.data(), before, start)));
      walk.Data = decrypted;
      walk.Pos = e;
      bound = std::min<int64_t>(bound, static_cast<int64_t>(decrypted.size()));
    }

    walk.Skip();  // scopedPDU SEQUENCE
    walk.Read(ContextEngineID);
    walk.Read(ContextName);
  } else {
    walk.Read(Community);
  }

  PDUType = walk.Skip();
  if (PDUType == TrapPdu) {
    walk.Read(OldTrapEnterprise);
    walk.Read(OldTrapHost);
    OldTrapGen = walk.ReadInt();
    OldTrapSpec = walk.ReadInt();
    OldTrapTimeTicks = walk.ReadInt();
  } else {
    ID = walk.ReadInt();
    ErrorStatus = walk.ReadInt();
    ErrorIndex = walk.ReadInt();
  }

  walk.Skip();  // variable-bindings SEQUENCE
  while (walk.Pos < bound) {
    walk.Skip();  // one binding's SEQUENCE
    TSNMPMib& mib = BindingList.Append();
    walk.Read(mib.ObjectId, octets);
    TBerContent value;
    mib.ValueTag = walk.Read(mib.ValueText, octets, &value);
    mib.ValueOctets = value.Content;
    mib.ValueFits = value.Fits;
    if (mib.ObjectId.empty()) BindingList.pop_back();  // nameless bindings are skipped
  }
  return TDecodeFailure::None;
}

TSecretBytes TSNMPRec::DeriveKey(std::string_view password) const {
  return LocaliseKey(AuthMode, password, AuthEngineID);
}

bool TSNMPRec::VerifyAuthentication(const std::string& message, int32_t authPos, const TUsmUser* user) const {
  const TV3Auth digest = user ? user->Auth : AuthMode;
  const TSecretBytes& password = user ? user->AuthPassword : Password;
  if (password.empty()) return false;
  const size_t codeLength = UsmCodeLength(digest);
  if (AuthKey.size() != codeLength || authPos < 1 ||
      static_cast<int64_t>(message.size()) < static_cast<int64_t>(authPos) + static_cast<int64_t>(codeLength) - 1)
    return false;
  // A table's users are all current at once: as Listed, none drops another's keys.
  const TSecretBytes key =
      SharedKeyCache().Key(user ? TKeyRole::Listed : TKeyRole::Auth, digest, password, AuthEngineID);
  std::string zeroed = message;
  zeroed.replace(static_cast<size_t>(authPos) - 1, codeLength, codeLength, '\0');
  const std::string code = UsmHmac(digest, key, zeroed);
  return SameOctetsInFixedTime(std::string_view(code).substr(0, codeLength), AuthKey);
}

std::optional<std::string> TSNMPRec::DecryptScopedPdu(const std::string& encrypted, const TUsmUser* user) {
  PrivKey.clear();
  if (Flags != TV3Flags::AuthPriv) return encrypted;
  if (user && !user->Priv) return std::nullopt;
  const TV3Auth digest = user ? user->Auth : AuthMode;
  const TV3Priv mode = user ? *user->Priv : PrivMode;
  const TSecretBytes& password = user ? user->PrivPassword : PrivPassword;
  const TKeyRole role = user ? TKeyRole::Listed : TKeyRole::Priv;
  // Triple DES needs 32 octets: the localised key, then that key localised once more; AES-192 and
  // AES-256 extend a short key too.
  PrivKey = PrivacyKey(SharedKeyCache(), role, digest, mode, password, AuthEngineID);
  if (PrivKey.empty()) return std::nullopt;

  // Each cipher lives on this stack frame only, so it is gone, and its key schedule wiped, on
  // every way out. The key has 16 octets or more, and PrivacyKeyLength or more for the others
  // (32 for triple DES): the ciphers take views of its parts, and the pre-IV xor the salt is made
  // as a secret.
  const std::string_view key = PrivKey;
  switch (mode) {
    case TV3Priv::Priv3DES: {
      T3DesCipher cipher(key.substr(0, 24));
      cipher.SetInitVector(XorBytes<TSecretBytes>(key.substr(24, 8), FPrivacyParameters));
      return cipher.CbcDecrypt(encrypted);
    }
    case TV3Priv::PrivAES: {
      TAesCipher cipher(key.substr(0, 16));
      cipher.SetInitVector(EncodeInt32BE(AuthEngineBoots) + EncodeInt32BE(AuthEngineTime) + FPrivacyParameters);
      return cipher.CfbDecrypt(encrypted);
    }
    case TV3Priv::PrivAES192:
    case TV3Priv::PrivAES256:
    case TV3Priv::PrivAES192C:
    case TV3Priv::PrivAES256C: {
      TAesCipher cipher(key.substr(0, PrivacyKeyLength(mode)));
      cipher.SetInitVector(AesInitVector(AuthEngineBoots, AuthEngineTime, FPrivacyParameters));
      return cipher.CfbDecrypt(encrypted);
    }
    case TV3Priv::PrivDES:
    default: {  // an octet that names no cipher is taken as DES, the default
      TDesCipher cipher(key.substr(0, 8));
      cipher.SetInitVector(XorBytes<TSecretBytes>(key.substr(8, 8), FPrivacyParameters));
      return cipher.CbcDecrypt(encrypted);
    }
  }
}

std::string EncodeInt32BE(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}
