#pragma once

#include <array>
#include <cstdint>
#include <span>

// SHA-1 compression with the processor's SHA extensions. Call only when CpuHasShaNi().
// Compresses every whole 64-byte block of blocks into hash, in order.
void Sha1BlocksShaNi(std::array<std::uint32_t, 5>& hash, std::span<const std::uint8_t> blocks);
