#include "cpufeatures.h"

#include <atomic>

namespace {

std::atomic<bool> portableOnly{false};

#if defined(__x86_64__) || defined(__i386__)
bool Supported(bool aes)
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1") && (aes ? __builtin_cpu_supports("aes") : __builtin_cpu_supports("sha"));
}
#else
bool Supported(bool) { return false; }
#endif

} // namespace

bool CpuHasAesNi()
{
  static const bool has = Supported(true);
  return has && !portableOnly.load(std::memory_order_relaxed);
}

bool CpuHasShaNi()
{
  static const bool has = Supported(false);
  return has && !portableOnly.load(std::memory_order_relaxed);
}

void UsePortableCryptoOnly(bool on) { portableOnly.store(on, std::memory_order_relaxed); }
