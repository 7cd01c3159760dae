#pragma once

#include <string>
#include <string_view>

// HMAC (RFC 2104) over the 64-byte-block digests of digests.h. A key longer than the block is
// first replaced by its digest; a shorter one is padded with zero bytes to the block. What is
// made from the key (the padded key, the digests' states) is overwritten with zeros before the
// call returns; the code itself is no secret.

// 16 bytes: HMAC-MD5 of data under key.
std::string HmacMd5(std::string_view key, std::string_view data);

// 20 bytes: HMAC-SHA-1 of data under key.
std::string HmacSha1(std::string_view key, std::string_view data);
