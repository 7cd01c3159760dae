// The SNMPv3 engine's state file (app/core/enginestate.h) as any octets a damaged or hostile file
// may hold: what the parser takes is a state it could have written, which reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/core/enginestate.h"
#include "snmp/localengine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<TEngineState> state = ParseEngineState(text);
  if (!state) return 0;
  if (!IsEngineIdLength(state->EngineId) || state->Boots < 1) std::abort();
  const std::optional<TEngineState> again = ParseEngineState(EngineStateText(*state));
  if (!again || again->EngineId != state->EngineId || again->Boots != state->Boots) std::abort();
  return 0;
}
