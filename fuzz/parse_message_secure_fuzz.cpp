// ParseMessage on a record with passwords and modes set, so that datagrams reach the
// authentication check and the decryption of every cipher. A mutated datagram almost never
// carries a valid code, so each input is first signed: the right HMAC is written where its
// msgAuthenticationParameters are, and the decoder then goes on to decrypt whatever follows.
// The last input octet picks the digest (MD5, SHA-1 or SHA-256 by bits 0 and 4), the cipher (by
// bits 1 to 2 and 5: DES, triple DES, AES-128 and each AES-192 and AES-256), whether a privacy
// password is set, and whether the record checks messages against a table of users with the same
// settings at each security level, named as the seed corpus' messages name their users.
// Signer and decoder take their keys from the process's key cache, so only an engine id not
// seen before costs a localisation, and a stretch of milliseconds only with triple DES and the AES keys extended as
// Cisco does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "snmp/keycache.h"
#include "snmp/snmprec.h"
#include "snmp/usmdigest.h"
#include "snmp/usmprivacy.h"
#include "snmp/usmuser.h"

namespace {

// Writes the message's own authentication code into the octets that a record without a password
// read as msgAuthenticationParameters (their first occurrence as an OCTET STRING) when there are
// as many as the digest's code takes.
void Sign(std::string& message, const TSNMPRec& settings) {
  const size_t codeLength = UsmCodeLength(settings.AuthMode);
  TSNMPRec reader;  // no password: fails at the check, having read the USM parameters
  if (reader.ParseMessage(message) || reader.Flags == TV3Flags::NoAuthNoPriv || reader.AuthKey.size() != codeLength)
    return;
  const size_t item = message.find(std::string{'\x04', static_cast<char>(codeLength)} + reader.AuthKey);
  if (item == std::string::npos) return;
  const size_t at = item + 2;
  message.replace(at, codeLength, codeLength, '\0');
  const TSecretBytes key =
      SharedKeyCache().Key(TKeyRole::Auth, settings.AuthMode, settings.Password, reader.AuthEngineID);
  message.replace(at, codeLength, UsmHmac(settings.AuthMode, key, message), 0, codeLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSNMPRec record;
  std::string message(reinterpret_cast<const char*>(data), size);
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  record.Password = "maplesyrup";
  static constexpr TV3Auth Digests[] = {TV3Auth::AuthMD5, TV3Auth::AuthSHA1, TV3Auth::AuthSHA256, TV3Auth::AuthSHA1};
  record.AuthMode = Digests[(choice & 1) | (choice >> 3 & 2)];
  static constexpr TV3Priv Ciphers[] = {TV3Priv::PrivDES,     TV3Priv::Priv3DES,   TV3Priv::PrivAES,
                                        TV3Priv::PrivAES192,  TV3Priv::PrivAES256, TV3Priv::PrivAES192C,
                                        TV3Priv::PrivAES256C, TV3Priv::PrivDES};
  record.PrivMode = Ciphers[(choice >> 1 & 3) | (choice >> 3 & 4)];
  record.PrivPassword = choice & 0x80 ? "" : "maplesyrup";
  Sign(message, record);

  TUsmUsers users;
  if (choice & 0x08) {
    users.Add({"trapuser", record.AuthMode, TSecretBytes(), std::nullopt, TSecretBytes()});
    users.Add({"authuser", record.AuthMode, record.Password, std::nullopt, TSecretBytes()});
    users.Add({"privuser", record.AuthMode, record.Password, record.PrivMode, record.PrivPassword});
  }
  record.Users = choice & 0x08 ? &users : nullptr;  // set on every call, before the record decodes

  const bool result = record.ParseMessage(message);
  if (result != (record.Failure == TDecodeFailure::None)) std::abort();
  if (!result && !record.BindingList.empty()) std::abort();  // failures come before the bindings
  if (!record.Users &&
      (record.Failure == TDecodeFailure::UnknownUser || record.Failure == TDecodeFailure::SecurityLevel))
    std::abort();
  if (record.Users && result && record.Version == 3 && !users.Find(record.UserName)) std::abort();
  if (record.Flags != TV3Flags::AuthPriv && !record.PrivKey.empty()) std::abort();
  if (record.Flags == TV3Flags::AuthPriv && result) {
    // Decrypted: a key of the cipher's length from a privacy password that exists.
    const size_t localised = record.AuthMode == TV3Auth::AuthSHA1     ? 20
                             : record.AuthMode == TV3Auth::AuthSHA256 ? 32
                                                                      : 16;
    const size_t expected = record.PrivMode == TV3Priv::Priv3DES ? 2 * localised
                            : record.PrivMode == TV3Priv::PrivDES || record.PrivMode == TV3Priv::PrivAES
                                ? localised
                                : PrivacyKeyLength(record.PrivMode);
    if (record.PrivPassword.empty() || record.PrivKey.size() != expected) std::abort();
  }
  return 0;
}
