#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// MD5 (RFC 1321), SHA-1 and the SHA-2 family SHA-224, SHA-256, SHA-384 and SHA-512 (FIPS 180-4)
// as functions from a byte string to the raw digest, and the password stretch of the SNMPv3
// user-based security model (RFC 3414, appendix A.2; RFC 7860, section 9.3, for SHA-2).
// Nothing here is keyed and nothing reports failure. Since what is digested may be key material,
// the one-shot digests and the stretch overwrite their running state with zeros before they
// return; a caller of the running contexts below wipes its own.

// 16 bytes: the MD5 digest of data.
std::string DigestMd5(std::string_view data);

// 20 bytes: the SHA-1 digest of data.
std::string DigestSha1(std::string_view data);

// 28, 32, 48 and 64 bytes: the SHA-224, SHA-256, SHA-384 and SHA-512 digests of data.
std::string DigestSha224(std::string_view data);
std::string DigestSha256(std::string_view data);
std::string DigestSha384(std::string_view data);
std::string DigestSha512(std::string_view data);

// The digest of the first `length` bytes of password, password, password, ... (RFC 3414 A.2.1
// and A.2.2 and RFC 7860 9.3 use length 1048576). The stream is fed in pieces and never held in
// memory; what is left of the password and the digest in the routine's own storage is
// overwritten with zeros.
// A length of zero or less hashes nothing and gives the digest of the empty string.
// An empty password cannot be repeated into a stream: the result is then the EMPTY string, which
// no digest ever is, so a caller can tell that no key exists (and must not use it as one).
std::string StretchDigestMd5(std::string_view password, std::int32_t length);
std::string StretchDigestSha1(std::string_view password, std::int32_t length);
std::string StretchDigestSha224(std::string_view password, std::int32_t length);
std::string StretchDigestSha256(std::string_view password, std::int32_t length);
std::string StretchDigestSha384(std::string_view password, std::int32_t length);
std::string StretchDigestSha512(std::string_view password, std::int32_t length);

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

// The running SHA-224 or SHA-256 computation, used like TSha1Context: Sha224Start or Sha256Start,
// any number of Sha256Feed calls, and the Finish of the same name as the Start. The two differ
// only in their initial hash and in how much of the final one is the digest.
struct TSha256Context {
  std::uint64_t BitCount;               // bits fed so far
  std::array<std::uint8_t, 64> Buffer;  // the input not yet compressed
  std::uint32_t Fill;                   // bytes waiting in Buffer, 0 to 63
  std::array<std::uint32_t, 8> Hash;    // H0 to H7
};

void Sha224Start(TSha256Context& context);
void Sha256Start(TSha256Context& context);
void Sha256Feed(TSha256Context& context, std::string_view data);
// 28 bytes: H0 to H6, each most significant byte first. The context is spent.
std::string Sha224Finish(TSha256Context& context);
// 32 bytes: H0 to H7, each most significant byte first. The context is spent.
std::string Sha256Finish(TSha256Context& context);

// The running SHA-384 or SHA-512 computation: 64-bit words and 128-byte blocks, used like
// TSha256Context with Sha384Start or Sha512Start, Sha512Feed, and the matching Finish.
struct TSha512Context {
  std::uint64_t BitCount;                // bits fed so far; the length field's upper 64 bits stay zero
  std::array<std::uint8_t, 128> Buffer;  // the input not yet compressed
  std::uint32_t Fill;                    // bytes waiting in Buffer, 0 to 127
  std::array<std::uint64_t, 8> Hash;     // H0 to H7
};

void Sha384Start(TSha512Context& context);
void Sha512Start(TSha512Context& context);
void Sha512Feed(TSha512Context& context, std::string_view data);
// 48 bytes: H0 to H5, each most significant byte first. The context is spent.
std::string Sha384Finish(TSha512Context& context);
// 64 bytes: H0 to H7, each most significant byte first. The context is spent.
std::string Sha512Finish(TSha512Context& context);
