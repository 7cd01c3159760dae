/*
 * Builds one RFC 5424 message from a trap: header, structured data, then the entry's first line as
 * UTF-8 text. Each part is cleaned and shortened by its own rules before it is joined on.
 */
#include "app/core/syslogmessage.h"

#include "app/core/datetimetext.h"
#include "app/system/codepage1252.h"

namespace {

constexpr size_t MaxValueOctets = 256;
constexpr size_t MaxMessageOctets = 1024;
constexpr size_t MaxMsgIdOctets = 32;

std::string Utf8(std::string_view Text) {
  return IsUtf8Text(Text) ? std::string(Text) : Cp1252ToUtf8(std::string(Text));
}

// The first octets of UTF-8 Text up to Most, not splitting a character.
std::string_view Cut(std::string_view Text, size_t Most) {
  if (Text.size() <= Most) return Text;
  // Steps back from a continuation octet to its lead octet and cuts before it: "aé" cut to 2
  // octets gives "a".
  size_t end = Most;
  while (end > 0 && (static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80) --end;
  return Text.substr(0, end);
}

bool IsPrintUsAscii(char c) { return c >= 33 && c <= 126; }

std::string PrintUsAscii(std::string_view Text, size_t Most) {
  std::string out;
  // "Memory full" becomes "Memory_full", since a blank would end the header field. An empty field
  // becomes "-".
  for (const char c : Text.substr(0, Most)) out += IsPrintUsAscii(c) ? c : '_';
  return out.empty() ? "-" : out;
}

void AppendParam(std::string& Out, std::string_view Name, std::string_view Value) {
  Out += ' ';
  Out += Name;
  Out += "=\"";
  const std::string utf8 = Utf8(Value);
  for (const char c : Cut(utf8, MaxValueOctets)) {
    // Escapes come after the cut, so none is parted from its character, though the value may then
    // exceed the limit.
    if (c == '"' || c == '\\' || c == ']') Out += '\\';
    Out += c;
  }
  Out += '"';
}

}  // namespace

std::string SyslogMessage(const TTrap& Trap, TSeverity Severity, std::string_view FirstLine, int Facility) {
  // Facility 16 with Critical gives 16 * 8 + 2, so "<130>1".
  std::string message =
      "<" + std::to_string(Facility * 8 + SyslogSeverityCode(Severity)) + ">1 " + IsoTime(Trap.Time) + " " +
      PrintUsAscii(Trap.Agent, 255) + " dovrane - " +
      PrintUsAscii(Trap.Name.empty() ? "Specific:" + std::to_string(Trap.Specific) : Trap.Name, MaxMsgIdOctets) + " [";
  message += SyslogSdId;
  AppendParam(message, "sender", Trap.Sender);
  AppendParam(message, "agent", Trap.Agent);
  AppendParam(message, "enterprise", Trap.Enterprise);
  AppendParam(message, "generic", std::to_string(Trap.Generic));
  AppendParam(message, "specific", std::to_string(Trap.Specific));
  if (Severity != TSeverity::None) AppendParam(message, "severity", SeverityName(Severity));
  // The three octets are the byte order mark that announces UTF-8 text.
  message += "] \xEF\xBB\xBF";
  std::string text = Utf8(FirstLine);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  message += Cut(text, MaxMessageOctets);
  return message;
}

std::string OctetCounted(std::string_view Message) {
  // The count is in octets, not characters: "hello" becomes "5 hello".
  return std::to_string(Message.size()) + " " + std::string(Message);
}
