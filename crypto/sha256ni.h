#pragma once

#include <array>
#include <cstdint>
#include <span>

// SHA-256 compression with the processor's SHA extensions. Call only when CpuHasShaNi().
// Compresses every whole 64-byte block of blocks into hash (H0 to H7), in order.
void Sha256BlocksShaNi(std::array<std::uint32_t, 8>& hash, std::span<const std::uint8_t> blocks);
