/*
 * Supplies the engine's random values and its clock. NewEngineId and the constructor both draw on
 * RandomBits, while Time works out the engine's age from the fixed start on each call.
 */
#include "snmp/localengine.h"

#include <random>
#include <utility>

namespace {

// 64 bits from the system's source of randomness.
uint64_t RandomBits() {
  std::random_device source;
  return uint64_t{source()} << 32 | source();
}

}  // namespace

TLocalEngine::TLocalEngine(std::string EngineId, int32_t Boots, TClock::time_point Start)
    : FId(std::move(EngineId)), FBoots(Boots), FStart(Start), FSaltCounter(RandomBits()) {}

int32_t TLocalEngine::Time(TClock::time_point Now) const {
  // The fraction is cut off, so 1.9 s gives 1; both bounds are tested before the narrowing cast.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Now - FStart).count();
  return seconds <= 0 ? 0 : seconds >= MaxBoots ? MaxBoots : static_cast<int32_t>(seconds);
}

std::string NewEngineId() {
  std::string id = {'\x80', '\x00', '\x22', '\x27', '\x05'};
  const uint64_t bits = RandomBits();
  for (int i = 7; i >= 0; --i) id += static_cast<char>(bits >> (8 * i));
  return id;
}

bool IsEngineIdLength(std::string_view Id) { return Id.size() >= 5 && Id.size() <= 32; }

std::string EngineIdText(std::string_view Id) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (const char c : Id) {
    // The unsigned cast keeps the index within the table where char is signed: octet 0x80 gives
    // "80".
    text += Hex[static_cast<uint8_t>(c) >> 4];
    text += Hex[static_cast<uint8_t>(c) & 15];
  }
  return text;
}
