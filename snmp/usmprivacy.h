// The privacy protocols of SNMPv3 on the sending side, and the keys both sides make: the localised
// privacy key made long enough for each cipher, and the encryption of a scoped PDU (DES-CBC of
// RFC 3414 8, triple DES in CBC with the pre-IV after its key, AES in CFB-128 of RFC 3826 with
// 128, 192 or 256-bit keys). TSNMPRec::DecryptScopedPdu is the receiving side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/secretbytes.h"
#include "snmp/keycache.h"
#include "snmp/v3modes.h"

// The octets a cipher is made from: the key, then for DES and triple DES the pre-IV. DES 16,
// triple DES 32, AES 16, AES-192 24, AES-256 32.
std::size_t PrivacyKeyLength(TV3Priv mode);

// The privacy password localised to the engine, from `keys`, long enough for the cipher: as it is
// for DES and AES (the record's cipher takes what it needs of it); for triple DES followed by its
// extension (TKeyCache::ExtendedKey); for AES-192 and AES-256 exactly PrivacyKeyLength octets of
// it, followed, when the digest gives fewer, by the key's own digest (PrivAES192, PrivAES256) or by
// its extension (PrivAES192C, PrivAES256C). Empty for an empty password.
TSecretBytes PrivacyKey(TKeyCache& keys, TKeyRole role, TV3Auth digest, TV3Priv mode, std::string_view password,
                        std::string_view engineId);

// What an encrypting engine puts in msgPrivacyParameters: 8 octets, each time new. DES and triple
// DES take the engine's boots and then a 32-bit count (RFC 3414 8.1.1.1); AES a 64-bit count
// (RFC 3826 3.1.2.1). Counter is the sender's, stepped by each call.
std::string NextSalt(TV3Priv mode, int32_t engineBoots, uint64_t& counter);

// The encrypted scoped PDU, the content of msgData's OCTET STRING: Plain padded with zero octets
// to whole blocks for the block-chained ciphers, as it is for AES. Key is PrivacyKey's; boots and
// time are the authoritative engine's, which AES's IV carries, and salt NextSalt's.
std::string EncryptScopedPdu(TV3Priv mode, std::string_view key, int32_t engineBoots, int32_t engineTime,
                             std::string_view salt, std::string_view plain);

// The AES IV of RFC 3826 3.1.2.1: the authoritative engine's boots and time, then the salt.
std::string AesInitVector(int32_t engineBoots, int32_t engineTime, std::string_view salt);
