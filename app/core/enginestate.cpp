/*
 * Keeps an SNMPv3 engine's identity and start count in a small text file. StartEngine reads and
 * parses the file, falls back to a new engine when that gives nothing usable, counts the start and
 * writes the result back. Parsing is all or nothing: one line it does not know makes the whole
 * state void.
 */
#include "app/core/enginestate.h"

#include <charconv>

#include "app/system/executable.h"
#include "app/system/inouterror.h"
#include "app/system/statefile.h"
#include "snmp/localengine.h"
#include "snmp/netutil.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// Two digits make an octet: "1A" gives 1 * 16 + 10 = 26. An odd count or a character that is no
// hex digit gives none; an empty text gives an empty string, which the caller's length check has
// to judge.
std::optional<std::string> FromHex(std::string_view Hex) {
  if (Hex.size() % 2 != 0) return std::nullopt;
  std::string octets;
  for (size_t i = 0; i < Hex.size(); i += 2) {
    const int high = HexDigitValue(Hex[i]), low = HexDigitValue(Hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    octets += static_cast<char>(high * 16 + low);
  }
  return octets;
}

std::optional<int32_t> Boots(std::string_view Text) {
  int32_t value = 0;
  if (Text.empty() || Text.front() < '0' || Text.front() > '9') return std::nullopt;
  // from_chars stops at the first character that is no digit, so the end is compared too: "12x" is
  // refused. A number too large for int32_t comes back as an error.
  const auto [at, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc() || at != Text.data() + Text.size() || value < 1) return std::nullopt;
  return value;
}

}  // namespace

std::string EngineStatePath() { return PathIn(StateFolder(), "snmp-engine"); }

std::string EngineStateText(const TEngineState& State) {
  return "# The SNMPv3 engine of Dovrane: its snmpEngineID and snmpEngineBoots. Written by the program.\n"
         "engine-id = " +
         EngineIdText(State.EngineId).substr(2) + "\nboots = " + std::to_string(State.Boots) + "\n";
}

std::optional<TEngineState> ParseEngineState(std::string_view Text) {
  std::optional<std::string> id;
  std::optional<int32_t> boots;
  for (size_t start = 0; start < Text.size();) {
    size_t end = Text.find('\n', start);
    if (end == std::string_view::npos) end = Text.size();
    std::string_view line = Text.substr(start, end - start);
    // Steps over the LF. After a last line without one, start is one past the size, which ends the
    // loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    // A key already read fails its test here and falls to the last branch, so a repeated key is
    // refused like an unknown one.
    if (key == "engine-id" && !id) {
      id = FromHex(value);
      if (!id || !IsEngineIdLength(*id)) return std::nullopt;
    } else if (key == "boots" && !boots) {
      boots = Boots(value);
      if (!boots) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!id || !boots) return std::nullopt;
  return TEngineState{*id, *boots};
}

TEngineState StartEngine(const std::string& Path, const std::function<void(const std::string&)>& Say) {
  // The state read, when it is the program's own and may start once more.
  const auto read = [&]() -> std::optional<TEngineState> {
    try {
      const std::optional<std::string> text = ReadStateFile(Path, MaxEngineStateSize);
      if (!text) return std::nullopt;
      std::optional<TEngineState> state = ParseEngineState(*text);
      // The start is still to be counted, so a state at MaxBoots - 1 is turned away already: one
      // more would reach MaxBoots.
      if (!state)
        Say(Path + ": not the program's SNMPv3 engine state; a new engine is made");
      else if (state->Boots >= TLocalEngine::MaxBoots - 1)
        Say(Path + ": the SNMPv3 engine has started as often as it may; a new engine is made");
      else
        return state;
    } catch (const EInOutError& error) {
      Say(error.Message() + "; a new SNMPv3 engine is made");
    }
    return std::nullopt;
  };
  // A new engine begins at 0 because the increment below serves both cases and makes it 1.
  TEngineState state = read().value_or(TEngineState{NewEngineId(), 0});
  ++state.Boots;
  try {
    WriteStateFile(Path, EngineStateText(state));
  } catch (const EInOutError& error) {
    Say(error.Message() + "; the SNMPv3 engine's boots are kept in memory only");
  }
  return state;
}
