// The decoded SNMP message (TSNMPRec, with its variable bindings TSNMPMib) and its decoder for
// SNMPv1, SNMPv2c and SNMPv3. Octets in, fields out: nothing here touches a socket.
//
// Decoding never throws: a message that cannot be decoded makes ParseMessage answer false,
// says why in the record's Failure and leaves in the record what was decoded up to that point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/secretbytes.h"
#include "snmp/octetstore.h"
#include "snmp/usmuser.h"
#include "snmp/v3modes.h"

// One variable binding. Its texts are views of octets the record keeps (TSNMPMibList), valid
// until the record is reset or decodes again: a text that is the content of a constructed item
// (the rest of a message, for a hostile one) is never copied.
class TSNMPMib {
 public:
  std::string_view ObjectId;     // dotted object identifier of the name
  std::string_view ValueText;    // text of the value item, by the BER reader's rules
  int32_t ValueTag = 5;          // identifier octet of the value item, 5 when none was left
  std::string_view ValueOctets;  // content octets of the value item, as the device sent them
  bool ValueFits = false;        // the value item's content lay within the message: else both are empty
};

// The bindings of a record in message order, and the octets their texts view; the record owns
// them. Emptying the list keeps its storage for the next message, up to what an ordinary message
// needs, so that a receiver that decodes message after message seldom allocates, and a huge
// message does not hold memory after it.
class TSNMPMibList {
 public:
  TSNMPMibList() = default;
  // A copy views octets of its own.
  TSNMPMibList(const TSNMPMibList& Other);
  TSNMPMibList& operator=(const TSNMPMibList& Other);
  TSNMPMibList(TSNMPMibList&&) noexcept = default;
  TSNMPMibList& operator=(TSNMPMibList&&) noexcept = default;

  size_t size() const { return FItems.size(); }
  bool empty() const { return FItems.empty(); }
  const TSNMPMib& operator[](size_t i) const { return FItems[i]; }
  TSNMPMib& operator[](size_t i) { return FItems[i]; }
  const TSNMPMib* begin() const { return FItems.data(); }
  const TSNMPMib* end() const { return FItems.data() + FItems.size(); }

  void clear();
  // A new last binding, its fields to be set by the caller.
  TSNMPMib& Append() { return FItems.emplace_back(); }
  void pop_back() { FItems.pop_back(); }

  // The octets that bindings' texts view: kept until clear.
  TOctetStore& Octets() { return FOctets; }

 private:
  std::vector<TSNMPMib> FItems;
  TOctetStore FOctets;
};

// Why ParseMessage answered false.
enum class TDecodeFailure : uint8_t {
  None,           // it answered true
  Malformed,      // too short, not constructed, or shorter than its outer length
  UnknownUser,    // msgUserName names no user of the record's Users
  SecurityLevel,  // msgFlags give another security level than the user's
  WrongDigest,    // the authentication code does not match, or cannot be checked
  CannotDecrypt,  // the scoped PDU cannot be decrypted, or gives no scoped PDU
  InvalidFlags,   // msgFlags ask for privacy without authentication (RFC 3412 7.2 step 5)
};

// The failure in a few words for people: "unknown SNMPv3 user".
const char* DecodeFailureText(TDecodeFailure failure);

// Whether PduType is the tag of one of SNMP's PDUs: 0xA0 GetRequest to 0xA8 Report (RFC 1157,
// RFC 3416). ParseMessage takes whatever item stands where the PDU goes, so that its callers
// decide what any other tag means.
bool IsSnmpPdu(int32_t PduType);

// The passwords and the privacy key are TSecretBytes, overwritten with zeros when they change or
// the record goes, and so is every copy of a key that the record's operations make.
class TSNMPRec {
 public:
  int32_t Version = 0;      // 0 SNMPv1, 1 SNMPv2c, 3 SNMPv3
  int32_t PDUType = 0;      // identifier octet of the PDU (0xA4 SNMPv1 trap, 0xA7 SNMPv2 trap)
  int32_t ID = 1;           // request-id; a Trap-PDU leaves it as it was
  int32_t ErrorStatus = 0;  // also non-repeaters of a GetBulkRequest
  int32_t ErrorIndex = 0;   // also max-repetitions of a GetBulkRequest
  std::string Community = "public";
  TSNMPMibList BindingList;
  int32_t MaxSize = 1472;  // msgMaxSize of the last SNMPv3 message
  TV3Flags Flags = TV3Flags::NoAuthNoPriv;
  bool FlagReportable = false;
  std::string ContextEngineID;
  std::string ContextName;
  TV3Auth AuthMode = TV3Auth::AuthMD5;  // user setting
  std::string AuthEngineID;
  int32_t AuthEngineBoots = 0;
  int32_t AuthEngineTime = 0;
  uint32_t AuthEngineTimeStamp = 0;  // MillisecondTick when the engine time was read: kept for
                                     // callers that age AuthEngineTime; nothing here reads it
  std::string UserName;
  TSecretBytes Password;                // user setting: authentication password
  std::string AuthKey;                  // msgAuthenticationParameters as received
  TV3Priv PrivMode = TV3Priv::PrivDES;  // user setting
  TSecretBytes PrivPassword;            // user setting: privacy password
  TSecretBytes PrivKey;                 // localised privacy key of the last decryption
  std::string FPrivacyParameters;       // msgPrivacyParameters (the salt) as received
  std::string OldTrapEnterprise;        // SNMPv1 Trap-PDU fields
  std::string OldTrapHost;
  int32_t OldTrapGen = 0;
  int32_t OldTrapSpec = 0;
  int32_t OldTrapTimeTicks = 0;
  TDecodeFailure Failure = TDecodeFailure::None;  // why the last ParseMessage answered false, or None
  // The SNMPv3 users whose messages are accepted, in place of the user settings above; null,
  // the settings check every message. Not owned: set once by the receiver, it must outlive
  // every decoding. The users' keys stay in SharedKeyCache() (snmp/keycache.h) until they are
  // the least recently used: whoever replaces the table clears it, so that the keys of users
  // gone go too.
  const TUsmUsers* Users = nullptr;

  TSNMPRec();
  TSNMPRec(const TSNMPRec&) = default;
  TSNMPRec& operator=(const TSNMPRec&) = default;
  TSNMPRec(TSNMPRec&&) = default;
  TSNMPRec& operator=(TSNMPRec&&) = default;
  virtual ~TSNMPRec();

  // Back to the reset state; ID, MaxSize, the user settings (AuthMode, Password, PrivMode,
  // PrivPassword) and Users keep their values.
  void Reset();

  // Decodes one message into the record (after a Reset), Failure telling why it answers false:
  // when the message is too short, not constructed or shorter than its outer length
  // (Malformed), or an SNMPv3 message that its security turns away; true otherwise, however
  // little made sense.
  //
  // An SNMPv3 message that asks for authentication is decoded only once its code is checked
  // (WrongDigest), and one that asks for privacy once decrypted (CannotDecrypt). With Users
  // null, the user settings check and decrypt every such message. With Users set, every SNMPv3
  // message must name a user of the table (UnknownUser) and have exactly the security level
  // that the user's passwords give, no authentication password giving noAuthNoPriv and no
  // cipher authNoPriv (SecurityLevel): a lower level would leave the sender unchecked. That
  // user's digest, cipher and passwords check and decrypt it, and a plaintext that does not
  // begin with a SEQUENCE in the definite form whose content lies within it is CannotDecrypt
  // too: that is what a wrong privacy password gives, but for about one message in 500.
  bool ParseMessage(const std::string& message);

  // A binding with a copy of the name's text and of the value's content octets at the end of
  // BindingList, its value text made from them as the decoder makes it.
  void AddBinding(std::string_view oid, int32_t tag, std::string_view content);

  // The password localised to AuthEngineID (RFC 3414 A.2, RFC 7860 9.3): as long as AuthMode's
  // digest. An empty password has no key: the result is then empty. Derived afresh on every
  // call; the two operations below take the same keys from SharedKeyCache() (snmp/keycache.h),
  // so that only the first message from an engine pays for the password stretch.
  TSecretBytes DeriveKey(std::string_view password) const;

  // The two operations below use `user`'s digest, cipher and passwords where one is given,
  // else the record's user settings; they read the passwords where they are and copy none.

  // Checks the message's HMAC-MD5-96, HMAC-SHA-96 (RFC 3414 6.3.2, 7.3.2) or truncated HMAC-SHA-2
  // code (RFC 7860 4.2.2) under the key localised from the authentication password. `authPos` is
  // the 1-based position in `message` of the first octet of the msgAuthenticationParameters
  // content. False without a password, for an AuthKey that is not as long as the digest's code
  // (UsmCodeLength: 12 octets for MD5 and SHA-1), and for every code that does not match; the
  // comparison takes the same time wherever the codes differ.
  bool VerifyAuthentication(const std::string& message, int32_t authPos, const TUsmUser* user = nullptr) const;

  // Decrypts an encrypted scoped PDU with the cipher under the key localised from the privacy
  // password (DES-CBC of RFC 3414 8, triple DES in CBC with the key extended by a second
  // localisation, AES-128-CFB of RFC 3826, AES-192 and AES-256 in CFB with the key PrivacyKey of
  // snmp/usmprivacy.h makes), writing that key to PrivKey. The plaintext is as
  // long as the input: padding stays. A record whose Flags are not AuthPriv returns the input
  // unchanged; std::nullopt, with PrivKey empty, when no key exists: the privacy password is
  // empty, or the user has no cipher.
  std::optional<std::string> DecryptScopedPdu(const std::string& encrypted, const TUsmUser* user = nullptr);

 private:
  // ParseMessage but for setting Failure.
  TDecodeFailure Decode(const std::string& message);
};

// Why Record holds no SNMP message after a ParseMessage that answered Decoded, in a few words for
// people: DecodeFailureText when it answered false; "unknown PDU type 0xE3" when it answered true
// for a PDU that IsSnmpPdu refuses; empty for an SNMP message.
std::string NotDecodedReason(const TSNMPRec& Record, bool Decoded);

// The two's-complement bytes of v, most significant first.
std::string EncodeInt32BE(int32_t v);
