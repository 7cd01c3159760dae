/*
 * Answers which crypto instructions may be used by combining a CPUID result, kept after the first
 * query, with a switch that can be changed at run time.
 */
#include "crypto/cpufeatures.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

std::atomic<bool> portableOnly{false};

#if defined(__x86_64__) || defined(__i386__)
// CPUID leaf 1, ECX: SSE4.1 is bit 19, AES bit 25. Leaf 7, EBX: SHA is bit 29.
bool Supported(bool aes) {
  unsigned int a, b, c, d;
  // SSE4.1 is required for either answer.
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (1u << 19)) == 0) return false;
  if (aes) return (c & (1u << 25)) != 0;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 29)) != 0;
}
#else
bool Supported(bool) { return false; }
#endif

}  // namespace

bool CpuHasAesNi() {
  // The static is initialised once, even with several threads, while the switch is read on each
  // call.
  static const bool has = Supported(true);
  return has && !portableOnly.load(std::memory_order_relaxed);
}

bool CpuHasShaNi() {
  static const bool has = Supported(false);
  return has && !portableOnly.load(std::memory_order_relaxed);
}

void UsePortableCryptoOnly(bool on) { portableOnly.store(on, std::memory_order_relaxed); }
