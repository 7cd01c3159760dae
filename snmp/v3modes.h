// The SNMPv3 security level of a message, and the digest and cipher a record's user chose: what the
// record and the cache of localised keys both name.
#pragma once

#include <cstdint>

// Security level of an SNMPv3 message.
enum class TV3Flags : uint8_t { NoAuthNoPriv, AuthNoPriv, AuthPriv };
// Digest that key localisation uses.
enum class TV3Auth : uint8_t { AuthMD5, AuthSHA1 };
// Cipher that decryption uses.
enum class TV3Priv : uint8_t { PrivDES, Priv3DES, PrivAES };
