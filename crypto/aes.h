#pragma once

#include <array>
#include <cstdint>
#include <span>

// AES (FIPS 197) block routines. Round key r is row r, its bytes in block order.
using TAesRoundKeys = std::array<std::array<std::uint8_t, 16>, 15>;

// Expands a key of exactly 16, 24 or 32 bytes into the round keys of the cipher and of the
// equivalent inverse cipher (rows 1 to rounds - 1 through InvMixColumns). Returns the number of
// rounds: 10, 12 or 14.
int AesExpandKey(std::span<const std::uint8_t> key, TAesRoundKeys& encryptKeys, TAesRoundKeys& decryptKeys);

// Every 16-byte block of in through the cipher (or the equivalent inverse cipher) into out.
// in.size() is a multiple of 16 and equals out.size(); in and out are the same bytes or disjoint.
void AesEncryptBlocks(const TAesRoundKeys& keys, int rounds, std::span<const std::uint8_t> in,
                      std::span<std::uint8_t> out);
void AesDecryptBlocks(const TAesRoundKeys& keys, int rounds, std::span<const std::uint8_t> in,
                      std::span<std::uint8_t> out);

// The same with the processor's AES instructions. Call only when CpuHasAesNi().
void AesEncryptBlocksNi(const TAesRoundKeys& keys, int rounds, std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out);
void AesDecryptBlocksNi(const TAesRoundKeys& keys, int rounds, std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out);
