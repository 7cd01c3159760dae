/*
 * Turns a decoded record and the outcome of its parse into text with one "name: value" line per
 * field, closed by an empty line. DumpRecord walks the fields in a fixed order and passes each to
 * a TDumpWriter, which gathers the text in Out. Byte strings go through EscapeBytes, so a line
 * break inside a value cannot start a false line. The two passwords appear only as set or empty,
 * and PrivKey only as its length.
 */
#include "tools/recorddump.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Member names of the enumerations, by value.
constexpr const char* kFlagsNames[] = {"NoAuthNoPriv", "AuthNoPriv", "AuthPriv"};
// Member() takes the enumerator's value as the index, so entries must keep the order of the
// enumeration: 1 prints AuthSHA1.
constexpr const char* kAuthNames[] = {"AuthMD5", "AuthSHA1", "AuthSHA224", "AuthSHA256", "AuthSHA384", "AuthSHA512"};
constexpr const char* kPrivNames[] = {"PrivDES",    "Priv3DES",    "PrivAES",    "PrivAES192",
                                      "PrivAES256", "PrivAES192C", "PrivAES256C"};

class TDumpWriter {
 public:
  void Line(std::string_view name, std::string_view value) { Out.append(name).append(": ").append(value) += '\n'; }
  void Bytes(std::string_view name, std::string_view value) { Line(name, EscapeBytes(value)); }
  void Number(std::string_view name, int32_t value) { Line(name, std::to_string(value)); }
  void Secret(std::string_view name, std::string_view value) { Line(name, value.empty() ? "" : "<set>"); }
  // An enumeration by member name; a value outside the members (only a caller can store one)
  // prints as its number rather than reading past the table.
  template <typename Enum, size_t N>
  void Member(std::string_view name, Enum value, const char* const (&names)[N]) {
    // A negative value turns into a huge size_t, so the single test against N catches it too.
    const auto index = static_cast<size_t>(value);
    Line(name, index < N ? names[index] : std::to_string(index));
  }

  std::string Out;
};

}  // namespace

// Doubling the backslash keeps the result unambiguous: the four characters \x41 come out as \\x41,
// while a line feed comes out as \x0A.
std::string EscapeBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Where char is signed, 0xE9 would be negative and the shift would index before the table; as
    // uint8_t it gives 14 and 9, hence \xE9.
    const auto b = static_cast<uint8_t>(c);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b <= 0x7E) {
      out += c;
    } else {
      out += "\\x";
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 0x0F];
    }
  }
  return out;
}

std::string DumpRecord(const TSNMPRec& r, bool result) {
  TDumpWriter w;
  w.Line("result", result ? "true" : "false");
  w.Number("Version", r.Version);
  w.Number("PDUType", r.PDUType);
  w.Number("ID", r.ID);
  w.Number("ErrorStatus", r.ErrorStatus);
  w.Number("ErrorIndex", r.ErrorIndex);
  w.Bytes("Community", r.Community);
  w.Number("MaxSize", r.MaxSize);
  w.Member("Flags", r.Flags, kFlagsNames);
  w.Line("FlagReportable", r.FlagReportable ? "true" : "false");
  w.Bytes("ContextEngineID", r.ContextEngineID);
  w.Bytes("ContextName", r.ContextName);
  w.Member("AuthMode", r.AuthMode, kAuthNames);
  w.Bytes("AuthEngineID", r.AuthEngineID);
  w.Number("AuthEngineBoots", r.AuthEngineBoots);
  w.Number("AuthEngineTime", r.AuthEngineTime);
  w.Bytes("UserName", r.UserName);
  w.Secret("Password", r.Password);
  w.Bytes("AuthKey", r.AuthKey);
  w.Member("PrivMode", r.PrivMode, kPrivNames);
  w.Secret("PrivPassword", r.PrivPassword);
  w.Line("PrivKey", r.PrivKey.empty() ? "" : "<" + std::to_string(r.PrivKey.size()) + " bytes>");
  w.Bytes("PrivacyParameters", r.FPrivacyParameters);
  w.Bytes("OldTrapEnterprise", r.OldTrapEnterprise);
  w.Bytes("OldTrapHost", r.OldTrapHost);
  w.Number("OldTrapGen", r.OldTrapGen);
  w.Number("OldTrapSpec", r.OldTrapSpec);
  w.Number("OldTrapTimeTicks", r.OldTrapTimeTicks);
  // Spaces pass through EscapeBytes unchanged, so everything after the tag and its space belongs
  // to the value.
  for (const TSNMPMib& mib : r.BindingList) {
    w.Line("Binding",
           EscapeBytes(mib.ObjectId) + ' ' + std::to_string(mib.ValueTag) + ' ' + EscapeBytes(mib.ValueText));
  }
  w.Out += '\n';
  return w.Out;
}
