// The SNMPv3 security level of a message, and the digest and cipher a record's user chose: what the
// record and the cache of localised keys both name.
#pragma once

#include <cstdint>

// Security level of an SNMPv3 message.
enum class TV3Flags : uint8_t { NoAuthNoPriv, AuthNoPriv, AuthPriv };
// Digest that key localisation and the authentication code use: HMAC-MD5-96 and HMAC-SHA-96
// (RFC 3414), usmHMAC128SHA224, usmHMAC192SHA256, usmHMAC256SHA384 and usmHMAC384SHA512 (RFC 7860).
enum class TV3Auth : uint8_t { AuthMD5, AuthSHA1, AuthSHA224, AuthSHA256, AuthSHA384, AuthSHA512 };
// Cipher that decryption uses. AES-192 and AES-256 come with two ways of making a localised key
// long enough for them: PrivAES192 and PrivAES256 append the key's digest, as net-snmp's AES-192
// and AES-256 do; PrivAES192C and PrivAES256C append the key localised once more, as triple DES
// does here and as Cisco's devices (net-snmp's AES192C and AES256C) do.
enum class TV3Priv : uint8_t { PrivDES, Priv3DES, PrivAES, PrivAES192, PrivAES256, PrivAES192C, PrivAES256C };
