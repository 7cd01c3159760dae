// The record's SNMPv3 security operations on their own: key localisation against RFC 3414's
// published keys, the authentication check on a datagram captured from snmptrap, and decryption
// of ciphertexts that OpenSSL made under the rules of RFC 3414 section 8 and RFC 3826; the SHA-2
// digests of RFC 7860 and AES-192 and AES-256 with both key extensions against OpenSSL, and the
// encryption of every cipher (usmprivacy.h) against OpenSSL's.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "hexfixture.h"
#include "snmp/keycache.h"
#include "snmp/snmprec.h"
#include "snmp/usmprivacy.h"
#include "support/hexdatagram.h"
#include "support/tempfolder.h"
#include "tests/crypto/oracle.h"

namespace {

// RFC 3414 appendix A.3: password "maplesyrup", engine id 00 00 00 00 00 00 00 00 00 00 00 02.
const std::string kRfcEngine = HexBytes("00 00 00 00 00 00 00 00 00 00 00 02");
const std::string kRfcMd5Key = HexBytes("52 6f 5e ed 9f cc e2 6f 89 64 c2 93 07 87 d8 2b");
const std::string kRfcSha1Key = HexBytes("66 95 fe bc 92 88 e3 62 82 23 5f c7 15 1f 12 84 97 b3 8f 3f");

TSNMPRec RecordFor(TV3Auth auth, const std::string& engine = kRfcEngine) {
  TSNMPRec rec;
  rec.AuthMode = auth;
  rec.AuthEngineID = engine;
  return rec;
}

TEST(DeriveKey, GivesTheLocalisedKeysOfRfc3414) {
  EXPECT_EQ(RecordFor(TV3Auth::AuthMD5).DeriveKey("maplesyrup"), kRfcMd5Key);
  EXPECT_EQ(RecordFor(TV3Auth::AuthSHA1).DeriveKey("maplesyrup"), kRfcSha1Key);
}

TEST(DeriveKey, DependsOnTheEngineAndGivesNoKeyForAnEmptyPassword) {
  const std::string otherEngine = HexBytes("00 00 00 00 00 00 00 00 00 00 00 03");
  EXPECT_NE(RecordFor(TV3Auth::AuthMD5, otherEngine).DeriveKey("maplesyrup"), kRfcMd5Key);
  EXPECT_EQ(RecordFor(TV3Auth::AuthMD5).DeriveKey(""), "");
  EXPECT_EQ(RecordFor(TV3Auth::AuthSHA1).DeriveKey(""), "");
}

TEST(EncodeInt32BE, TwosComplementMostSignificantFirst) {
  EXPECT_EQ(EncodeInt32BE(0), HexBytes("00 00 00 00"));
  EXPECT_EQ(EncodeInt32BE(0x01020304), HexBytes("01 02 03 04"));
  EXPECT_EQ(EncodeInt32BE(-1), HexBytes("FF FF FF FF"));
  EXPECT_EQ(EncodeInt32BE(INT32_MIN), HexBytes("80 00 00 00"));
}

// A trap captured from net-snmp's snmptrap, authNoPriv with MD5 and password "maplesyrup".
class CapturedAuthTrap : public testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> message = ParseHexDatagram(ReadFile(TEST_DATA_DIR "/v3-authmd5-trap.hex"));
    ASSERT_TRUE(message);
    FMessage = *message;
    FRec.Password = "maplesyrup";
    ASSERT_TRUE(FRec.ParseMessage(FMessage));
    const size_t item = FMessage.find(std::string("\x04\x0C", 2) + FRec.AuthKey);
    ASSERT_NE(item, std::string::npos);
    FAuthPos = static_cast<int32_t>(item) + 3;  // 1-based, after the two header octets
  }

  std::string FMessage;
  TSNMPRec FRec;
  int32_t FAuthPos = 0;
};

TEST_F(CapturedAuthTrap, AcceptsTheSendersCodeAndRejectsEveryOtherSetting) {
  EXPECT_TRUE(FRec.VerifyAuthentication(FMessage, FAuthPos));
  EXPECT_FALSE(FRec.VerifyAuthentication(FMessage, FAuthPos + 1));  // other octets zeroed

  TSNMPRec rec = FRec;
  rec.Password = "";
  EXPECT_FALSE(rec.VerifyAuthentication(FMessage, FAuthPos));
  rec.Password = "maplesyrupp";
  EXPECT_FALSE(rec.VerifyAuthentication(FMessage, FAuthPos));
  rec = FRec;
  rec.AuthMode = TV3Auth::AuthSHA1;
  EXPECT_FALSE(rec.VerifyAuthentication(FMessage, FAuthPos));
}

TEST_F(CapturedAuthTrap, RejectsAnAuthKeyOfAnotherLengthOrValueAndPositionsOutsideTheMessage) {
  struct {
    const char* what;
    std::string authKey;
    int32_t authPos;
  } const cases[] = {
      {"last octet changed", FRec.AuthKey.substr(0, 11) + char(FRec.AuthKey[11] ^ 1), FAuthPos},
      {"11 octets", FRec.AuthKey.substr(0, 11), FAuthPos},
      {"13 octets", FRec.AuthKey + '\0', FAuthPos},
      {"position 0", FRec.AuthKey, 0},
      {"negative position", FRec.AuthKey, -5},
      {"12 octets would pass the end", FRec.AuthKey, static_cast<int32_t>(FMessage.size()) - 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSNMPRec rec = FRec;
    rec.AuthKey = c.authKey;
    EXPECT_FALSE(rec.VerifyAuthentication(FMessage, c.authPos));
  }
}

// The captured authPriv trap (net-snmp's snmptrap: SHA-1, DES, "maplesyrup" for both, user
// "privuser") decoded through a table whose user "privuser" differs from the sender in one way.
TEST(CapturedPrivTrap, ThroughAUserTableFailsForEachSettingButTheSenders) {
  const std::string message = HexBytes(ReadFile(TEST_DATA_DIR "/v3-authpriv-des-trap.hex"));
  struct {
    const char* What;
    const char* Name;
    TV3Auth Auth;
    const char* AuthPassword;
    std::optional<TV3Priv> Priv;
    const char* PrivPassword;
    TDecodeFailure Failure;
  } const cases[] = {
      {"the sender's", "privuser", TV3Auth::AuthSHA1, "maplesyrup", TV3Priv::PrivDES, "maplesyrup",
       TDecodeFailure::None},
      {"another name", "privuser2", TV3Auth::AuthSHA1, "maplesyrup", TV3Priv::PrivDES, "maplesyrup",
       TDecodeFailure::UnknownUser},
      {"no cipher", "privuser", TV3Auth::AuthSHA1, "maplesyrup", std::nullopt, "", TDecodeFailure::SecurityLevel},
      {"no authentication password", "privuser", TV3Auth::AuthSHA1, "", TV3Priv::PrivDES, "maplesyrup",
       TDecodeFailure::SecurityLevel},
      {"another authentication password", "privuser", TV3Auth::AuthSHA1, "maplesyrupp", TV3Priv::PrivDES, "maplesyrup",
       TDecodeFailure::WrongDigest},
      {"MD5", "privuser", TV3Auth::AuthMD5, "maplesyrup", TV3Priv::PrivDES, "maplesyrup", TDecodeFailure::WrongDigest},
      {"another privacy password", "privuser", TV3Auth::AuthSHA1, "maplesyrup", TV3Priv::PrivDES, "maplesyrupp",
       TDecodeFailure::CannotDecrypt},
      {"no privacy password", "privuser", TV3Auth::AuthSHA1, "maplesyrup", TV3Priv::PrivDES, "",
       TDecodeFailure::CannotDecrypt},
      {"AES", "privuser", TV3Auth::AuthSHA1, "maplesyrup", TV3Priv::PrivAES, "maplesyrup",
       TDecodeFailure::CannotDecrypt},
      {"triple DES", "privuser", TV3Auth::AuthSHA1, "maplesyrup", TV3Priv::Priv3DES, "maplesyrup",
       TDecodeFailure::CannotDecrypt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TUsmUsers users;
    users.Add({c.Name, c.Auth, TSecretBytes(c.AuthPassword), c.Priv, TSecretBytes(c.PrivPassword)});
    TSNMPRec rec;
    rec.Users = &users;
    EXPECT_EQ(rec.ParseMessage(message), c.Failure == TDecodeFailure::None);
    EXPECT_EQ(rec.Failure, c.Failure);
    EXPECT_EQ(rec.UserName, "privuser");
    if (c.Failure == TDecodeFailure::None) {
      EXPECT_EQ(rec.PDUType, 0xA7);
      EXPECT_EQ(rec.BindingList.size(), 3u);
      EXPECT_EQ(rec.PrivKey, RecordFor(TV3Auth::AuthSHA1, rec.AuthEngineID).DeriveKey("maplesyrup"));
    } else {
      EXPECT_EQ(rec.PDUType, 0);
      EXPECT_TRUE(rec.BindingList.empty());
    }
  }
}

// Only a table looks at the plaintext: with the record's own settings, what a wrong privacy
// password gives is decoded for whatever it is, as snmpdecode shows it.
TEST(CapturedPrivTrap, TheUserSettingsDecodeTheOctetsAWrongPrivacyPasswordGives) {
  TSNMPRec rec;
  rec.AuthMode = TV3Auth::AuthSHA1;
  rec.Password = "maplesyrup";
  rec.PrivPassword = "maplesyrupp";
  EXPECT_TRUE(rec.ParseMessage(HexBytes(ReadFile(TEST_DATA_DIR "/v3-authpriv-des-trap.hex"))));
  EXPECT_EQ(rec.Failure, TDecodeFailure::None);
  EXPECT_NE(rec.PDUType, 0xA7);
}

// Decryption against OpenSSL. The privacy password is "maplesyrup" and the engine that of
// RFC 3414 A.3, so the localised key is the published one and only the cipher rules are tested.
struct TDecryptCase {
  const char* Name;
  TV3Auth Auth;
  TV3Priv Priv;
  std::string Salt;  // msgPrivacyParameters
  int32_t Boots;
  int32_t Time;
  size_t Length;  // of the plaintext
};

void PrintTo(const TDecryptCase& c, std::ostream* os) { *os << c.Name; }

const std::string kSalt = HexBytes("00 00 00 01 A1 B2 C3 D4");

const TDecryptCase kDecryptCases[] = {
    {"DesMd5TwoBlocks", TV3Auth::AuthMD5, TV3Priv::PrivDES, kSalt, 0, 0, 16},
    {"DesSha1UsesOctets1To16", TV3Auth::AuthSHA1, TV3Priv::PrivDES, kSalt, 0, 0, 24},
    {"DesShortSaltIsPadded", TV3Auth::AuthMD5, TV3Priv::PrivDES, HexBytes("A1 B2 C3"), 0, 0, 16},
    {"DesLongSaltIsCut", TV3Auth::AuthMD5, TV3Priv::PrivDES, kSalt + "tail", 0, 0, 16},
    {"DesPartialTail", TV3Auth::AuthMD5, TV3Priv::PrivDES, kSalt, 0, 0, 21},
    {"DesOnlyAPartialBlock", TV3Auth::AuthSHA1, TV3Priv::PrivDES, kSalt, 0, 0, 5},
    {"AesMd5", TV3Auth::AuthMD5, TV3Priv::PrivAES, kSalt, 7, 1000, 48},
    {"AesSha1UsesOctets1To16PartialTail", TV3Auth::AuthSHA1, TV3Priv::PrivAES, kSalt, 7, 1000, 37},
    {"AesNegativeBootsAndTime", TV3Auth::AuthMD5, TV3Priv::PrivAES, kSalt, -1, INT32_MIN, 32},
    {"AesShortSaltIsPadded", TV3Auth::AuthMD5, TV3Priv::PrivAES, HexBytes("A1 B2"), 3, 4, 32},
    {"AesLongSaltIsCut", TV3Auth::AuthMD5, TV3Priv::PrivAES, kSalt + "tail", 3, 4, 32},
    {"TripleDesMd5", TV3Auth::AuthMD5, TV3Priv::Priv3DES, kSalt, 0, 0, 24},
    {"TripleDesSha1", TV3Auth::AuthSHA1, TV3Priv::Priv3DES, kSalt, 0, 0, 24},
};

// The key extension of triple DES, with OpenSSL's digest: the localised key stretched to
// 1048576 octets as a password and localised again.
std::string OracleExtendedKey(const std::string& key, TV3Auth auth) {
  const char* digest = auth == TV3Auth::AuthSHA1 ? "sha1" : "md5";
  std::string stretch;
  while (stretch.size() < 1048576) stretch += key;
  stretch.resize(1048576);
  const std::string ku = OracleDigest(digest, stretch);
  return key + OracleDigest(digest, ku + kRfcEngine + ku);
}

// OpenSSL's encryption of `plain`. Block modes there take whole blocks only, so a final partial
// block of CBC is made by hand: the plaintext xor the encryption of the last ciphertext block
// (or of the IV when there is no whole block).
std::string OracleEncrypt(const TDecryptCase& c, const std::string& plain) {
  const std::string localised = c.Auth == TV3Auth::AuthSHA1 ? kRfcSha1Key : kRfcMd5Key;
  if (c.Priv == TV3Priv::PrivAES) {
    const std::string iv =
        (EncodeInt32BE(c.Boots) + EncodeInt32BE(c.Time) + c.Salt + std::string(8, '\0')).substr(0, 16);
    return OracleCipher("aes-128-cfb", true, localised.substr(0, 16), iv, plain);
  }
  const bool triple = c.Priv == TV3Priv::Priv3DES;
  const std::string key = triple ? OracleExtendedKey(localised, c.Auth) : localised;
  const size_t keyLength = triple ? 24 : 8;
  const std::string salt = (c.Salt + std::string(8, '\0')).substr(0, 8);
  std::string iv = key.substr(keyLength, 8);
  for (size_t i = 0; i < 8; ++i) iv[i] = static_cast<char>(iv[i] ^ salt[i]);
  const char* cbc = triple ? "des-ede3-cbc" : "des-cbc";
  const char* ecb = triple ? "des-ede3-ecb" : "des-ecb";
  const size_t whole = plain.size() / 8 * 8;
  std::string cipher = OracleCipher(cbc, true, key.substr(0, keyLength), iv, plain.substr(0, whole));
  if (whole < plain.size()) {
    const std::string last = whole == 0 ? iv : cipher.substr(whole - 8);
    const std::string stream = OracleCipher(ecb, true, key.substr(0, keyLength), "", last);
    for (size_t i = whole; i < plain.size(); ++i) cipher += static_cast<char>(plain[i] ^ stream[i - whole]);
  }
  return cipher;
}

class Decrypt : public testing::TestWithParam<TDecryptCase> {
 protected:
  TSNMPRec Record() const {
    const TDecryptCase& c = GetParam();
    TSNMPRec rec = RecordFor(c.Auth);
    rec.Flags = TV3Flags::AuthPriv;
    rec.PrivMode = c.Priv;
    rec.PrivPassword = "maplesyrup";
    rec.FPrivacyParameters = c.Salt;
    rec.AuthEngineBoots = c.Boots;
    rec.AuthEngineTime = c.Time;
    return rec;
  }
  size_t KeyLength() const {
    const size_t localised = GetParam().Auth == TV3Auth::AuthSHA1 ? 20 : 16;
    return GetParam().Priv == TV3Priv::Priv3DES ? 2 * localised : localised;
  }
};

TEST_P(Decrypt, GivesOpenSslsPlaintextBackWithTheKeyInPrivKey) {
  std::string plain;
  for (size_t i = 0; i < GetParam().Length; ++i) plain += static_cast<char>(0x30 + i);
  TSNMPRec rec = Record();
  rec.PrivKey = "set before";
  EXPECT_EQ(rec.DecryptScopedPdu(OracleEncrypt(GetParam(), plain)), plain);
  // The whole key: with SHA-1 the last 8 octets of the triple-DES key take no part in decryption.
  const std::string& localised = GetParam().Auth == TV3Auth::AuthSHA1 ? kRfcSha1Key : kRfcMd5Key;
  EXPECT_EQ(rec.PrivKey,
            GetParam().Priv == TV3Priv::Priv3DES ? OracleExtendedKey(localised, GetParam().Auth) : localised);
}

TEST_P(Decrypt, EmptyDataGivesEmptyPlaintextAndStillDerivesTheKey) {
  TSNMPRec rec = Record();
  EXPECT_EQ(rec.DecryptScopedPdu(""), std::optional<std::string>(""));
  EXPECT_EQ(rec.PrivKey.size(), KeyLength());
}

TEST_P(Decrypt, EmptyPrivacyPasswordFailsWithNoKey) {
  TSNMPRec rec = Record();
  rec.PrivPassword = "";
  rec.PrivKey = "set before";
  EXPECT_EQ(rec.DecryptScopedPdu("12345678"), std::nullopt);
  EXPECT_EQ(rec.PrivKey, "");
}

TEST_P(Decrypt, WithoutAuthPrivFlagsGivesTheInputUnchangedAndNoKey) {
  for (const TV3Flags flags : {TV3Flags::NoAuthNoPriv, TV3Flags::AuthNoPriv}) {
    TSNMPRec rec = Record();
    rec.Flags = flags;
    rec.PrivKey = "set before";
    EXPECT_EQ(rec.DecryptScopedPdu("ciphertext"), std::optional<std::string>("ciphertext"));
    EXPECT_EQ(rec.PrivKey, "");
  }
}

INSTANTIATE_TEST_SUITE_P(, Decrypt, testing::ValuesIn(kDecryptCases),
                         [](const testing::TestParamInfo<TDecryptCase>& info) { return std::string(info.param.Name); });

// RFC 7860 and the longer AES keys, with OpenSSL's digests and ciphers as the reference.
struct TDigestName {
  TV3Auth Auth;
  const char* Name;  // OpenSSL's
  size_t CodeLength;
};

const TDigestName kDigests[] = {{TV3Auth::AuthMD5, "md5", 12},       {TV3Auth::AuthSHA1, "sha1", 12},
                                {TV3Auth::AuthSHA224, "sha224", 16}, {TV3Auth::AuthSHA256, "sha256", 24},
                                {TV3Auth::AuthSHA384, "sha384", 32}, {TV3Auth::AuthSHA512, "sha512", 48}};

// RFC 3414 A.2 with OpenSSL's digest: the repeated password's first 1048576 octets, then Ku,
// the engine id, Ku.
std::string OracleLocalise(const char* digest, const std::string& password, const std::string& engine) {
  std::string stretch;
  while (stretch.size() < 1048576) stretch += password;
  stretch.resize(1048576);
  const std::string ku = OracleDigest(digest, stretch);
  return OracleDigest(digest, ku + engine + ku);
}

TEST(Sha2, LocalisedKeysAndTruncatedCodesAreOpenSsls) {
  const std::string before = HexBytes("30 81 90 02 01 03 04 30"), after = "the rest of the message";
  for (const TDigestName& d : kDigests) {
    SCOPED_TRACE(d.Name);
    TSNMPRec rec = RecordFor(d.Auth);
    const std::string key = OracleLocalise(d.Name, "maplesyrup", kRfcEngine);
    EXPECT_EQ(rec.DeriveKey("maplesyrup"), key);
    const std::string zeroed = before + std::string(d.CodeLength, '\0') + after;
    rec.Password = "maplesyrup";
    rec.AuthKey = OracleHmac(d.Name, key, zeroed).substr(0, d.CodeLength);
    std::string message = zeroed;
    message.replace(before.size(), d.CodeLength, rec.AuthKey);
    const auto authPos = static_cast<int32_t>(before.size() + 1);
    EXPECT_TRUE(rec.VerifyAuthentication(message, authPos));
    message.back() ^= 1;
    EXPECT_FALSE(rec.VerifyAuthentication(message, authPos));
    // A code of another length, such as the 12 octets of HMAC-SHA-96, is never taken.
    rec.AuthKey = OracleHmac(d.Name, key, zeroed).substr(0, d.CodeLength == 12 ? 16 : 12);
    EXPECT_FALSE(rec.VerifyAuthentication(zeroed, authPos));
  }
}

struct TLongAes {
  TV3Priv Priv;
  const char* Cipher;  // OpenSSL's
  size_t KeyLength;
  bool LocalisedAgain;  // the extension of Cisco's AES192C and AES256C; else the key's digest
};

const TLongAes kLongAes[] = {{TV3Priv::PrivAES192, "aes-192-cfb", 24, false},
                             {TV3Priv::PrivAES256, "aes-256-cfb", 32, false},
                             {TV3Priv::PrivAES192C, "aes-192-cfb", 24, true},
                             {TV3Priv::PrivAES256C, "aes-256-cfb", 32, true}};

// The localised key of a digest shorter than the cipher's key is extended: by its own digest, or
// by its localisation as a password; a long enough one is only cut.
std::string OracleAesKey(const TDigestName& d, const TLongAes& aes) {
  std::string key = OracleLocalise(d.Name, "maplesyrup", kRfcEngine);
  if (key.size() < aes.KeyLength)
    key += aes.LocalisedAgain ? OracleLocalise(d.Name, key, kRfcEngine) : OracleDigest(d.Name, key);
  return key.substr(0, aes.KeyLength);
}

TEST(LongAes, DecryptsOpenSslsCiphertextWithEitherKeyExtension) {
  std::string plain;
  for (int i = 0; i < 45; ++i) plain += static_cast<char>(0x30 + i);
  for (const TDigestName& d : kDigests) {
    for (const TLongAes& aes : kLongAes) {
      SCOPED_TRACE(std::string(d.Name) + " " + aes.Cipher + (aes.LocalisedAgain ? " localised again" : ""));
      TSNMPRec rec = RecordFor(d.Auth);
      rec.Flags = TV3Flags::AuthPriv;
      rec.PrivMode = aes.Priv;
      rec.PrivPassword = "maplesyrup";
      rec.FPrivacyParameters = kSalt;
      rec.AuthEngineBoots = 7;
      rec.AuthEngineTime = 1000;
      const std::string key = OracleAesKey(d, aes);
      const std::string iv = EncodeInt32BE(7) + EncodeInt32BE(1000) + kSalt;
      EXPECT_EQ(rec.DecryptScopedPdu(OracleCipher(aes.Cipher, true, key, iv, plain)), plain);
      EXPECT_EQ(rec.PrivKey, key);
    }
  }
}

// What the program encrypts: DES and triple DES padded to whole blocks in CBC under the pre-IV
// xor the salt, every AES in CFB-128 under the boots, time and salt; OpenSSL decrypts it back.
TEST(EncryptScopedPdu, OpenSslDecryptsEveryCipher) {
  const std::string plain = "a scoped PDU of 29 octets....";
  const TDigestName& sha1 = kDigests[1];
  const std::string localised = OracleLocalise("sha1", "maplesyrup", kRfcEngine);
  const struct {
    TV3Priv Priv;
    const char* Cipher;
    std::string Key;
  } cases[] = {
      {TV3Priv::PrivDES, "des-cbc", localised},
      {TV3Priv::Priv3DES, "des-ede3-cbc", localised + OracleLocalise("sha1", localised, kRfcEngine)},
      {TV3Priv::PrivAES, "aes-128-cfb", localised.substr(0, 16)},
      {TV3Priv::PrivAES192, "aes-192-cfb", OracleAesKey(sha1, kLongAes[0])},
      {TV3Priv::PrivAES256, "aes-256-cfb", OracleAesKey(sha1, kLongAes[1])},
      {TV3Priv::PrivAES192C, "aes-192-cfb", OracleAesKey(sha1, kLongAes[2])},
      {TV3Priv::PrivAES256C, "aes-256-cfb", OracleAesKey(sha1, kLongAes[3])},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cipher);
    const TSecretBytes key =
        PrivacyKey(SharedKeyCache(), TKeyRole::Listed, TV3Auth::AuthSHA1, c.Priv, "maplesyrup", kRfcEngine);
    ASSERT_EQ(std::string_view(key).substr(0, c.Key.size()), c.Key);
    uint64_t counter = 0x0102030405060708;
    const std::string salt = NextSalt(c.Priv, 7, counter);
    EXPECT_EQ(counter, 0x0102030405060709u);
    const std::string encrypted = EncryptScopedPdu(c.Priv, key, 7, 1000, salt, plain);
    if (c.Priv == TV3Priv::PrivDES || c.Priv == TV3Priv::Priv3DES) {
      EXPECT_EQ(salt, EncodeInt32BE(7) + HexBytes("05 06 07 08"));
      const size_t keyLength = c.Priv == TV3Priv::PrivDES ? 8 : 24;
      std::string iv = c.Key.substr(keyLength, 8);
      for (size_t i = 0; i < 8; ++i) iv[i] = static_cast<char>(iv[i] ^ salt[i]);
      ASSERT_EQ(encrypted.size(), 32u);
      EXPECT_EQ(OracleCipher(c.Cipher, false, c.Key.substr(0, keyLength), iv, encrypted).substr(0, plain.size()),
                plain);
    } else {
      EXPECT_EQ(salt, HexBytes("01 02 03 04 05 06 07 08"));
      EXPECT_EQ(OracleCipher(c.Cipher, false, c.Key, EncodeInt32BE(7) + EncodeInt32BE(1000) + salt, encrypted), plain);
    }
  }
  SharedKeyCache().Clear();
}

}  // namespace
