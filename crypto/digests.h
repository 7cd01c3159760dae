#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// MD5 (RFC 1321) and SHA-1 (FIPS 180-4) as functions from a byte string to the raw digest, and
// the password stretch of the SNMPv3 user-based security model (RFC 3414, appendix A.2).
// Nothing here is keyed and nothing reports failure.

// 16 bytes: the MD5 digest of data.
std::string DigestMd5(std::string_view data);

// 20 bytes: the SHA-1 digest of data.
std::string DigestSha1(std::string_view data);

// The digest of the first `length` bytes of password, password, password, ... (RFC 3414 A.2.1
// and A.2.2 use length 1048576). The stream is fed in pieces and never held in memory; what is
// left of the password and the digest in the routine's own storage is overwritten with zeros.
// A length of zero or less hashes nothing and gives the digest of the empty string.
// An empty password cannot be repeated into a stream: the result is then the EMPTY string, which
// no digest ever is, so a caller can tell that no key exists (and must not use it as one).
std::string StretchDigestMd5(std::string_view password, std::int32_t length);
std::string StretchDigestSha1(std::string_view password, std::int32_t length);

// The running MD5 computation. MdStart, any number of MdFeed calls and MdFinish give the digest
// of all bytes fed, in order.
struct TMdContext {
  std::array<std::uint32_t, 4> State;   // the chaining words A, B, C, D
  std::uint64_t BitCount;               // bits fed so far
  std::array<std::uint8_t, 64> Buffer;  // the input not yet compressed, BitCount / 8 % 64 bytes
};

// Compresses every whole 64-byte block of blocks, in order, each read as 16 little-endian words,
// into the chaining words.
using TMdCompress = void (*)(std::array<std::uint32_t, 4>& state, std::span<const std::uint8_t> blocks);

void Md5Compress(std::array<std::uint32_t, 4>& state, std::span<const std::uint8_t> blocks);

void MdStart(TMdContext& context);
void MdFeed(TMdContext& context, std::string_view data, TMdCompress compress);
// 16 bytes: the chaining words, each least significant byte first. The context is spent.
std::string MdFinish(TMdContext& context, TMdCompress compress);

// The running SHA-1 computation, used like TMdContext.
struct TSha1Context {
  std::uint64_t BitCount;               // bits fed so far
  std::array<std::uint8_t, 64> Buffer;  // the input not yet compressed
  std::uint32_t Fill;                   // bytes waiting in Buffer, 0 to 63
  std::array<std::uint32_t, 5> Hash;    // H0 to H4
};

void Sha1Start(TSha1Context& context);
void Sha1Feed(TSha1Context& context, std::string_view data);
// 20 bytes: H0 to H4, each most significant byte first. The context is spent.
std::string Sha1Finish(TSha1Context& context);
