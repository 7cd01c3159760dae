#include "snmp/snmpsend.h"

#include <algorithm>
#include <string_view>

#include "crypto/bytes.h"
#include "crypto/ciphers.h"
#include "crypto/hmac.h"
#include "snmp/asn1util.h"
#include "snmp/keycache.h"
#include "snmp/netutil.h"

namespace {

constexpr int32_t TrapPdu = 0xA4;     // the SNMPv1 Trap-PDU
constexpr int32_t OctetString = 0x04;
constexpr int32_t UserSecurityModel = 3;
constexpr size_t AuthCodeLength = 12;  // HMAC-MD5-96 and HMAC-SHA-96

// Equal lengths assumed. Every octet is compared whatever the earlier ones gave, so the time
// taken tells a forger nothing about how much of a guessed code was right.
bool SameOctetsInFixedTime(std::string_view a, std::string_view b) {
  uint8_t difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<uint8_t>(a[i] ^ b[i]);
  return difference == 0;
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
}

void TSNMPRec::AddBinding(const std::string& oid, const std::string& value, int32_t tag) {
  TSNMPMib& mib = BindingList.Append();
  mib.ObjectId = oid;
  mib.ValueText = value;
  mib.ValueTag = tag;
}

bool TSNMPRec::ParseMessage(const std::string& message) {
  Reset();
  if (message.size() < 2 || !(static_cast<uint8_t>(message[0]) & 0x20)) return false;

  TBerWalker walk(message, 2);
  int64_t bound = ReadBerLength(message, walk.Pos);
  if (static_cast<int64_t>(message.size()) < bound + 2) return false;

  Version = walk.ReadInt();
  std::string decrypted;  // the working message once an encrypted scoped PDU is replaced
  if (Version == 3) {
    walk.Skip();  // msgGlobalData
    walk.Skip();  // msgID
    MaxSize = walk.ReadInt();
    std::string flags;
    walk.Read(flags);  // msgFlags
    const uint8_t f = flags.empty() ? 0 : static_cast<uint8_t>(flags[0]);
    FlagReportable = (f & 0x04) != 0;
    Flags = (f & 0x03) == 1 ? TV3Flags::AuthNoPriv
            : (f & 0x03) == 3 ? TV3Flags::AuthPriv
                              : TV3Flags::NoAuthNoPriv;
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

    // A message that asks for authentication is decoded only once its code is checked.
    if (Flags != TV3Flags::NoAuthNoPriv && (!usmRead || !VerifyAuthentication(message, authPos)))
      return false;

    // An encrypted scoped PDU is decrypted in place; padding after it stays and the
    // bound keeps the walk inside the new message.
    if (Flags == TV3Flags::AuthPriv) {
      const int32_t e = walk.Pos;
      std::string encrypted;
      if (walk.Read(encrypted) != OctetString) return false;
      std::optional<std::string> plain = DecryptScopedPdu(encrypted);
      if (!plain) return false;
      decrypted.reserve(static_cast<size_t>(e) - 1 + plain->size());
      decrypted.assign(message, 0, static_cast<size_t>(e) - 1);
      decrypted += *plain;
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
    walk.Read(mib.ObjectId);
    mib.ValueTag = walk.Read(mib.ValueText);
    if (mib.ObjectId.empty()) BindingList.pop_back();  // nameless bindings are skipped
  }
  return true;
}

std::string TSNMPRec::DeriveKey(const std::string& password) const {
  return LocaliseKey(AuthMode, password, AuthEngineID);
}

bool TSNMPRec::VerifyAuthentication(const std::string& message, int32_t authPos) const {
  if (Password.empty()) return false;
  if (AuthKey.size() != AuthCodeLength || authPos < 1 ||
      static_cast<int64_t>(message.size()) < static_cast<int64_t>(authPos) + 11)
    return false;
  const std::string key = SharedKeyCache().Key(TKeyRole::Auth, AuthMode, Password, AuthEngineID);
  std::string zeroed = message;
  zeroed.replace(static_cast<size_t>(authPos) - 1, AuthCodeLength, AuthCodeLength, '\0');
  const std::string code = AuthMode == TV3Auth::AuthSHA1 ? HmacSha1(key, zeroed) : HmacMd5(key, zeroed);
  return SameOctetsInFixedTime(std::string_view(code).substr(0, AuthCodeLength), AuthKey);
}

std::optional<std::string> TSNMPRec::DecryptScopedPdu(const std::string& encrypted) {
  PrivKey.clear();
  if (Flags != TV3Flags::AuthPriv) return encrypted;
  // Triple DES needs 32 octets: the localised key, then that key localised once more.
  TKeyCache& keys = SharedKeyCache();
  PrivKey = PrivMode == TV3Priv::Priv3DES ? keys.ExtendedKey(TKeyRole::Priv, AuthMode, PrivPassword, AuthEngineID)
                                          : keys.Key(TKeyRole::Priv, AuthMode, PrivPassword, AuthEngineID);
  if (PrivKey.empty()) return std::nullopt;

  // Each cipher lives on this stack frame only, so it is gone on every way out.
  switch (PrivMode) {
    case TV3Priv::Priv3DES: {
      T3DesCipher cipher(PadOrCut(PrivKey, 24, 0));
      cipher.SetInitVector(XorBytes(PadOrCut(PrivKey, 32, 0).substr(24), FPrivacyParameters));
      return cipher.CbcDecrypt(encrypted);
    }
    case TV3Priv::PrivAES: {
      TAesCipher cipher(PadOrCut(PrivKey, 16, 0));
      cipher.SetInitVector(EncodeInt32BE(AuthEngineBoots) + EncodeInt32BE(AuthEngineTime) + FPrivacyParameters);
      return cipher.CfbDecrypt(encrypted);
    }
    case TV3Priv::PrivDES:
    default: {  // an octet that names no cipher is taken as DES, the default
      TDesCipher cipher(PadOrCut(PrivKey, 8, 0));
      cipher.SetInitVector(XorBytes(PadOrCut(PrivKey, 16, 0).substr(8), FPrivacyParameters));
      return cipher.CbcDecrypt(encrypted);
    }
  }
}

std::string EncodeInt32BE(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}

TSNMPSend::TSNMPSend() {
  FQuery.Reset();
  FReply.Reset();
  FSock.Owner = this;
  Timeout = 5000;
  TargetPort = "161";
}

TSNMPSend::~TSNMPSend() = default;

bool TSNMPSend::ReceiveTrap() {
  FSock.Bind(IPInterface, TargetPort);
  return ReceiveMessage(FReply);
}

bool TSNMPSend::ReceiveMessage(TSNMPRec& record) {
  FReply.Reset();
  FHostIP = "0.0.0.0";
  Buffer = FSock.RecvPacket(Timeout);
  if (FSock.LastError() != 0) return false;
  FHostIP = FSock.GetRemoteSinIP();
  return record.ParseMessage(Buffer);
}
