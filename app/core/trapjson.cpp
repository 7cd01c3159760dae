/*
 * Writes a trap as a single JSON object, built by appending to one string in a fixed order of
 * fields. Text that can come from a device passes through AppendString, which settles its encoding
 * and escapes it; numbers and fixed names are appended directly. The trap should have been through
 * the catalogue's NameTrap first, since otherwise its names come out as null and its bindings'
 * lines as empty strings.
 */
#include "app/core/trapjson.h"

#include "app/core/bindingtext.h"
#include "app/core/datetimetext.h"
#include "app/system/codepage1252.h"

namespace {

// A character below U+0100 as \u00hh: hostile text is made of little else, so no formatting call.
void AppendEscapedCodePoint(std::string& out, unsigned code) {
  static constexpr char Hex[] = "0123456789abcdef";
  const char escape[] = {'\\', 'u', '0', '0', Hex[code >> 4 & 15], Hex[code & 15]};
  out.append(escape, sizeof escape);
}

// A JSON string of the program's text: UTF-8 text as it is, any other as code page 1252 (IsUtf8Text).
void AppendString(std::string& out, std::string_view text) {
  // Room for the text and its two quotes; escapes and converted characters may make the string
  // grow further.
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  // Decided once for the whole text, so the two encodings are never mixed within one string.
  const bool utf8 = IsUtf8Text(text);
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += text[i++];
    } else if (c < 0x20 || c == 0x7F) {
      AppendEscapedCodePoint(out, c);
      ++i;
    } else if (c < 0x80) {
      out += text[i++];
    } else if (const size_t start = i; utf8) {
      // DecodeUtf8 moves i past the character, so the octets from start to i are that character
      // and can be copied unchanged.
      const char32_t u = DecodeUtf8(text, i);
      if (u < 0xA0)
        AppendEscapedCodePoint(out, static_cast<unsigned>(u));  // a C1 control
      else
        out.append(text, start, i - start);
    } else if (const char16_t u = Cp1252ToUnicode(text[i++]); u < 0xA0) {
      AppendEscapedCodePoint(out, u);  // a C1 control, from an octet the code page leaves undefined
    } else {
      // The code page's octet 0xE9, for example, is U+00E9 and is written as the two octets C3 A9.
      AppendUtf8(out, u);
    }
  }
  out += '"';
}

void AppendName(std::string& out, std::string_view name) {
  // An unknown name becomes null, unquoted, so a reader can tell it from a text; AppendString
  // would give "".
  if (name.empty())
    out += "null";
  else
    AppendString(out, name);
}

}  // namespace

std::string SnmpVersionText(int32_t version) {
  switch (version) {
    case 0:
      return "1";
    case 1:
      return "2c";
    default:
      return std::to_string(version);
  }
}

const char* PduText(TPduKind Pdu) {
  switch (Pdu) {
    case TPduKind::SnmpV2Trap:
      return "v2trap";
    case TPduKind::Inform:
      return "inform";
    case TPduKind::Trap:
      break;
  }
  // Reached for Trap and also for a value outside the enumeration, so the result is never null.
  return "trap";
}

std::string TrapJson(const TTrap& Trap) {
  std::string json = "{\"time\":\"" + IsoTime(Trap.Time) + "\",\"agent\":";
  AppendString(json, Trap.Agent);
  json += ",\"sender\":";
  AppendString(json, Trap.Sender);
  json += ",\"version\":\"" + SnmpVersionText(Trap.Version) + "\",\"pdu\":\"" + PduText(Trap.Pdu) + "\",\"family\":";
  AppendName(json, Trap.Family);
  json += ",\"trap\":";
  AppendName(json, Trap.Name);
  json += ",\"module\":";
  AppendName(json, Trap.Module);
  json += ",\"notification\":";
  AppendName(json, Trap.Notification);
  json += ",\"enterprise\":";
  AppendString(json, Trap.Enterprise);
  json += ",\"generic\":" + std::to_string(Trap.Generic) + ",\"specific\":" + std::to_string(Trap.Specific) +
          ",\"uptime_ticks\":" + std::to_string(Trap.UpTime) + ",\"uptime\":\"" + FormatUpTime(Trap.UpTime) +
          "\",\"bindings\":[";
  for (size_t i = 0; i < Trap.BindingCount(); ++i) {
    const TTrapBinding binding = Trap.Binding(i);
    const std::string value = BindingValueText(binding);
    json += i == 0 ? "{\"oid\":" : ",{\"oid\":";
    AppendString(json, binding.Oid);
    json += ",\"name\":";
    AppendName(json, binding.Name);
    json += ",\"tag\":" + std::to_string(binding.Tag) + ",\"type\":\"" + BindingTypeName(binding.Tag) + "\",\"value\":";
    // A value that was not whole is no number here even with a numeric tag: its text is empty, and
    // appending that bare would leave nothing after "value": and break the JSON. It falls through
    // to AppendString, which gives "".
    if (IsNumberValue(binding))
      json += value;
    else if (binding.Tag == OctetStringTag && IsBinaryOctets(value))
      json += "\"" + HexPairs(value) + "\"";
    else
      AppendString(json, value);
    if (binding.Tag == OctetStringTag) {
      json += ",\"hex\":\"";
      json += HexPairs(value);
      json += '"';
    }
    json += ",\"line\":";
    AppendString(json, binding.Line);
    json += '}';
  }
  json += ']';
  if (Trap.BindingsLeft > 0) json += ",\"bindings_not_shown\":" + std::to_string(Trap.BindingsLeft);
  json += ",\"severity\":";
  if (Trap.Severity == TSeverity::None)
    json += "null";
  else
    json += "\"" + std::string(SeverityName(Trap.Severity)) + "\"";
  json += '}';
  return json;
}
