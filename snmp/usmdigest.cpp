/*
 * Picks the digest, password stretch, HMAC and code length that belong to one authentication
 * protocol. The functions keep no state between calls, so a caller has to pass the same protocol
 * at each step; mixing them gives codes the other side cannot match.
 */
#include "snmp/usmdigest.h"

#include "crypto/digests.h"
#include "crypto/hmac.h"

namespace {

// An eight-octet password is repeated 131072 times to fill this. Another count would give keys
// that do not match those of other SNMPv3 engines.
constexpr int32_t PasswordStretch = 1048576;  // octets of repeated password a key is digested from

}  // namespace

std::string UsmDigest(TV3Auth digest, std::string_view data) {
  switch (digest) {
    case TV3Auth::AuthSHA1:
      return DigestSha1(data);
    case TV3Auth::AuthSHA224:
      return DigestSha224(data);
    case TV3Auth::AuthSHA256:
      return DigestSha256(data);
    case TV3Auth::AuthSHA384:
      return DigestSha384(data);
    case TV3Auth::AuthSHA512:
      return DigestSha512(data);
    // MD5 leaves the switch for the return below, which also serves a value outside the
    // enumeration.
    case TV3Auth::AuthMD5:
      break;
  }
  return DigestMd5(data);
}

std::string UsmStretch(TV3Auth digest, std::string_view password) {
  switch (digest) {
    case TV3Auth::AuthSHA1:
      return StretchDigestSha1(password, PasswordStretch);
    case TV3Auth::AuthSHA224:
      return StretchDigestSha224(password, PasswordStretch);
    case TV3Auth::AuthSHA256:
      return StretchDigestSha256(password, PasswordStretch);
    case TV3Auth::AuthSHA384:
      return StretchDigestSha384(password, PasswordStretch);
    case TV3Auth::AuthSHA512:
      return StretchDigestSha512(password, PasswordStretch);
    case TV3Auth::AuthMD5:
      break;
  }
  return StretchDigestMd5(password, PasswordStretch);
}

std::string UsmHmac(TV3Auth digest, std::string_view key, std::string_view data) {
  switch (digest) {
    case TV3Auth::AuthSHA1:
      return HmacSha1(key, data);
    case TV3Auth::AuthSHA224:
      return HmacSha224(key, data);
    case TV3Auth::AuthSHA256:
      return HmacSha256(key, data);
    case TV3Auth::AuthSHA384:
      return HmacSha384(key, data);
    case TV3Auth::AuthSHA512:
      return HmacSha512(key, data);
    case TV3Auth::AuthMD5:
      break;
  }
  return HmacMd5(key, data);
}

// Shorter than the whole HMAC: SHA-256 gives 32 octets, of which 24 are carried, so a comparison
// has to cut the HMAC to this length.
std::size_t UsmCodeLength(TV3Auth digest) {
  switch (digest) {
    case TV3Auth::AuthSHA224:
      return 16;
    case TV3Auth::AuthSHA256:
      return 24;
    case TV3Auth::AuthSHA384:
      return 32;
    case TV3Auth::AuthSHA512:
      return 48;
    case TV3Auth::AuthMD5:
    case TV3Auth::AuthSHA1:
      break;
  }
  return 12;
}
