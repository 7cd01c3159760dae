/*
 * Makes the key, salt and IV for a message's privacy and encrypts its scoped PDU with them. A
 * sender gets its key from PrivacyKey and a salt from NextSalt, then gives both to
 * EncryptScopedPdu, which cuts the key at fixed offsets and so relies on the length PrivacyKey
 * gave it. The only state is the caller's, the key cache and the salt counter.
 */
#include "snmp/usmprivacy.h"

#include "crypto/bytes.h"
#include "crypto/ciphers.h"
#include "snmp/snmprec.h"
#include "snmp/usmdigest.h"

std::size_t PrivacyKeyLength(TV3Priv mode) {
  switch (mode) {
    case TV3Priv::Priv3DES:
    case TV3Priv::PrivAES256:
    case TV3Priv::PrivAES256C:
      return 32;
    case TV3Priv::PrivAES192:
    case TV3Priv::PrivAES192C:
      return 24;
    case TV3Priv::PrivDES:
    case TV3Priv::PrivAES:
      break;
  }
  return 16;
}

TSecretBytes PrivacyKey(TKeyCache& keys, TKeyRole role, TV3Auth digest, TV3Priv mode, std::string_view password,
                        std::string_view engineId) {
  switch (mode) {
    case TV3Priv::Priv3DES:
      return keys.ExtendedKey(role, digest, password, engineId);
    case TV3Priv::PrivAES192:
    case TV3Priv::PrivAES256:
    case TV3Priv::PrivAES192C:
    case TV3Priv::PrivAES256C: {
      const std::size_t length = PrivacyKeyLength(mode);
      TSecretBytes key = keys.Key(role, digest, password, engineId);
      // The shortest key, MD5's 16 octets, is long enough once extended.
      if (!key.empty() && key.size() < length) {
        // SHA-1 gives 20 octets and AES-256 needs 32: with the key's digest after it the key has
        // 40, cut to 32 below.
        if (mode == TV3Priv::PrivAES192C || mode == TV3Priv::PrivAES256C)
          key = keys.ExtendedKey(role, digest, password, engineId);
        else
          key.append(TSecretBytes(UsmDigest(digest, key)));
      }
      if (key.size() > length) key.resize(length);
      return key;
    }
    case TV3Priv::PrivDES:
    case TV3Priv::PrivAES:
      break;
  }
  return keys.Key(role, digest, password, engineId);
}

std::string NextSalt(TV3Priv mode, int32_t engineBoots, uint64_t& counter) {
  const uint64_t count = counter++;
  if (mode == TV3Priv::PrivDES || mode == TV3Priv::Priv3DES)
    return EncodeInt32BE(engineBoots) + EncodeInt32BE(static_cast<int32_t>(static_cast<uint32_t>(count)));
  // High half first: count 0x100000002 gives the octets 00 00 00 01 00 00 00 02.
  return EncodeInt32BE(static_cast<int32_t>(static_cast<uint32_t>(count >> 32))) +
         EncodeInt32BE(static_cast<int32_t>(static_cast<uint32_t>(count)));
}

std::string AesInitVector(int32_t engineBoots, int32_t engineTime, std::string_view salt) {
  std::string iv = EncodeInt32BE(engineBoots) + EncodeInt32BE(engineTime);
  iv.append(salt);
  return iv;
}

std::string EncryptScopedPdu(TV3Priv mode, std::string_view key, int32_t engineBoots, int32_t engineTime,
                             std::string_view salt, std::string_view plain) {
  switch (mode) {
    case TV3Priv::PrivDES:
    case TV3Priv::Priv3DES: {
      // CBC of whole blocks: the padding's value does not matter (RFC 3414 8.1.1.2).
      std::string padded(plain);
      // Rounds up to whole 8-octet blocks: 13 octets become 16, while 16 stay 16.
      padded.resize((padded.size() + 7) / 8 * 8, '\0');
      if (mode == TV3Priv::PrivDES) {
        TDesCipher cipher(key.substr(0, 8));
        cipher.SetInitVector(XorBytes<TSecretBytes>(key.substr(8, 8), salt));
        return cipher.CbcEncrypt(padded);
      }
      T3DesCipher cipher(key.substr(0, 24));
      // The three DES keys take octets 0 to 23, so the pre-IV starts at 24.
      cipher.SetInitVector(XorBytes<TSecretBytes>(key.substr(24, 8), salt));
      return cipher.CbcEncrypt(padded);
    }
    case TV3Priv::PrivAES:
    case TV3Priv::PrivAES192:
    case TV3Priv::PrivAES256:
    case TV3Priv::PrivAES192C:
    case TV3Priv::PrivAES256C:
      break;
  }
  TAesCipher cipher(key.substr(0, PrivacyKeyLength(mode)));
  cipher.SetInitVector(AesInitVector(engineBoots, engineTime, salt));
  return cipher.CfbEncrypt(plain);
}
