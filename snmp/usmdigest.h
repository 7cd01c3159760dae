// The digest behind each SNMPv3 authentication protocol, picked by TV3Auth: the plain digest, the
// password stretch of RFC 3414 A.2 (RFC 7860 9.3 for SHA-2), the HMAC, and how many of the code's
// octets a message carries (RFC 3414 6 and 7, RFC 7860 4.2).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "snmp/v3modes.h"

// The digest of data: 16, 20, 28, 32, 48 or 64 octets.
std::string UsmDigest(TV3Auth digest, std::string_view data);

// Ku: the digest of the first 1048576 octets of the repeated password; empty for an empty one.
std::string UsmStretch(TV3Auth digest, std::string_view password);

// The whole HMAC of data under key, as long as the digest.
std::string UsmHmac(TV3Auth digest, std::string_view key, std::string_view data);

// The octets of msgAuthenticationParameters: 12 for MD5 and SHA-1, then 16, 24, 32 and 48.
std::size_t UsmCodeLength(TV3Auth digest);
