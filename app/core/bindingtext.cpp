/*
 * Turns one binding, given as its identifier, value text and tag, into a single display line.
 * DescribeBinding tries two exact identifiers first, then the maker's two branches, whose forms
 * pick a label by the last arc, and whatever none of them claims goes to DefaultForm. The
 * functions keep no state and return new strings, so the views passed in need to live only for the
 * call.
 */
#include "app/core/bindingtext.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "snmp/netutil.h"

namespace {

constexpr std::string_view SysDescr = "1.3.6.1.2.1.1.1.0";
constexpr std::string_view IfPhysAddress = "1.3.6.1.2.1.2.2.1.6";
constexpr std::string_view MakerObjects = "1.3.6.1.4.1.8743.1.";
constexpr std::string_view VelmoraObjects = "1.3.6.1.4.1.8743.1.3.";
constexpr std::string_view CastrelObjects = "1.3.6.1.4.1.8743.1.2";

constexpr size_t SerialOctets = 6;
constexpr size_t LastArcMaxLength = 10;

// Appends the octets as upper-case hex pairs with the separator between them.
void AppendHexPairs(std::string& text, std::string_view octets, char separator) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  text.reserve(text.size() + 3 * octets.size());
  for (size_t i = 0; i < octets.size(); ++i) {
    // Through unsigned char, since a signed char holding 0x80 or more would be negative and index
    // outside Digits.
    const auto c = static_cast<unsigned char>(octets[i]);
    if (i > 0) text += separator;
    text += Digits[c >> 4];
    text += Digits[c & 15];
  }
}

// "Serial: " and up to six octets as upper-case hex pairs joined by "-"; a shorter value shows
// the octets it has.
std::string SerialForm(std::string_view value) {
  std::string text = "Serial: ";
  AppendHexPairs(text, value.substr(0, SerialOctets), '-');
  return text;
}

// "Connected: " and a word for each of the low four bits of the first octet.
std::string ConnectedForm(std::string_view value) {
  std::string text = "Connected: ";
  if (value.empty()) return text;
  const auto b = static_cast<unsigned char>(value[0]);
  // A first octet of 5 (binary 0101) gives "Connected: SRC LIVE ", with the blank after the last
  // word kept.
  if (b & 1) text += "SRC ";
  if (b & 2) text += "DST ";
  if (b & 4) text += "LIVE ";
  if (b & 8) text += "FTP ";
  return text;
}

// The parts of a binding's line, joined.
std::string Joined(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text += part;
  return text;
}

// Only an OCTET STRING is tested for binary octets; the value text of any other tag goes out as it
// stands.
std::string DefaultForm(std::string_view objectId, std::string_view value, int32_t tag) {
  if (tag == OctetStringTag && IsBinaryOctets(value)) return Joined({objectId, ": ", HexPairs(value)});
  return Joined({objectId, ": ", value});
}

std::string VelmoraForm(std::string_view objectId, std::string_view value, int32_t tag) {
  // An arc that is no number reads as -1 and so lands in the default case.
  switch (LastArcOf(objectId)) {
    case 1:
      return SerialForm(value);
    case 2:
      return Joined({"Name: ", value});
    case 3:
      return Joined({"Message: ", value});
    case 4:
      return Joined({"Channel: ", value});
    case 5:
      return Joined({"Temperature: ", value, "C"});
    case 6:
      return Joined({"Memory: ", value, "%"});
    default:
      return DefaultForm(objectId, value, tag);
  }
}

std::string CastrelForm(std::string_view objectId, std::string_view value, int32_t tag) {
  switch (LastArcOf(objectId)) {
    case 1:
      return SerialForm(value);
    case 2:
      return Joined({"Name: ", value});
    case 3:
      return ConnectedForm(value);
    default:
      return DefaultForm(objectId, value, tag);
  }
}

// n below 100 as two digits.
std::string TwoDigits(uint32_t n) { return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

}  // namespace

// Hundredths are dropped, not rounded: 9006199 ticks make 90061 s, which is 1 day and 3661 s, so
// the text is "1-01:01:01".
std::string FormatUpTime(uint32_t Ticks) {
  const uint32_t s = Ticks / 100;
  const uint32_t days = s / 86400;
  std::string text = TwoDigits((s / 3600) % 24) + ":" + TwoDigits((s / 60) % 60) + ":" + TwoDigits(s % 60);
  if (days > 0) text = std::to_string(days) + "-" + text;
  return text;
}

// Stops at the first such octet; an empty value has none and counts as text.
bool IsBinaryOctets(std::string_view Octets) {
  return std::any_of(Octets.begin(), Octets.end(), [](char octet) {
    const auto c = static_cast<unsigned char>(octet);
    return c < 0x20 && c != '\t' && c != '\r' && c != '\n';
  });
}

std::string HexPairs(std::string_view Octets) {
  std::string text;
  AppendHexPairs(text, Octets, ':');
  return text;
}

std::string DescribeBinding(std::string_view ObjectId, std::string_view ValueText, int32_t ValueTag) {
  if (ObjectId == SysDescr) return Joined({"Name: ", ValueText});
  if (ObjectId == IfPhysAddress) return SerialForm(ValueText);
  // A maker object under neither branch falls through to DefaultForm.
  if (ObjectId.starts_with(MakerObjects)) {
    if (ObjectId.starts_with(VelmoraObjects)) return VelmoraForm(ObjectId, ValueText, ValueTag);
    if (ObjectId.starts_with(CastrelObjects)) return CastrelForm(ObjectId, ValueText, ValueTag);
  }
  return DefaultForm(ObjectId, ValueText, ValueTag);
}

bool IsMakerObject(std::string_view ObjectId) { return ObjectId.starts_with(MakerObjects); }

int32_t LastArcOf(std::string_view ObjectId) {
  // Walk back to the last dot, never looking at the first character; an arc longer than ten
  // characters keeps its first ten.
  size_t start = ObjectId.size();
  while (start > 1 && ObjectId[start - 1] != '.') --start;
  // In "1.3.12" the walk ends at start = 4, right after the last dot, so the arc is "12"; an
  // identifier that ends in a dot leaves it empty.
  const std::string_view arc = ObjectId.substr(start);
  return StrToIntDef(arc.substr(0, LastArcMaxLength), -1);
}
