#pragma once

#include <string>
#include <string_view>

// HMAC (RFC 2104) over the digests of digests.h, with the block of each: 64 bytes for MD5, SHA-1,
// SHA-224 and SHA-256, 128 bytes for SHA-384 and SHA-512. A key longer than the block is first
// replaced by its digest; a shorter one is padded with zero bytes to the block. What is made from
// the key (the padded key, the digests' states) is overwritten with zeros before the call
// returns; the code itself is no secret. Each gives the whole code, as long as the digest: a
// caller that sends a truncated code (SNMPv3's RFC 3414 and RFC 7860 send 12, 16, 24, 32 or 48
// octets) cuts it itself.

// 16 bytes: HMAC-MD5 of data under key.
std::string HmacMd5(std::string_view key, std::string_view data);

// 20 bytes: HMAC-SHA-1 of data under key.
std::string HmacSha1(std::string_view key, std::string_view data);

// 28, 32, 48 and 64 bytes: HMAC-SHA-224, -SHA-256, -SHA-384 and -SHA-512 of data under key.
std::string HmacSha224(std::string_view key, std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data);
std::string HmacSha384(std::string_view key, std::string_view data);
std::string HmacSha512(std::string_view key, std::string_view data);
