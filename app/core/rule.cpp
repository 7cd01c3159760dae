/*
 * Parses the keys of a rule section into a TRule. SetRuleKey picks the parser for a key, and each
 * parser returns an empty string on success or a message that says what the value should be. Most
 * values go through BeforeComment, which drops a "#" comment and outer blanks; run has its own
 * splitter because quotes may protect a "#". A key given again replaces the earlier value.
 */
#include "app/core/rule.h"

#include <array>

namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only Word is folded; Lower_ must already be in lower case or it cannot match.
bool IsWord(std::string_view Word, std::string_view Lower_) {
  if (Word.size() != Lower_.size()) return false;
  for (size_t i = 0; i < Word.size(); ++i)
    if (Lower(Word[i]) != Lower_[i]) return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// Without a "#", find gives npos and substr keeps the whole value.
std::string_view BeforeComment(std::string_view Value) { return Trim(Value.substr(0, Value.find('#'))); }

// A decimal number from 0 to Max.
std::optional<int64_t> Number(std::string_view Text, int64_t Max) {
  // Ten digits are enough for 2147483647 and far too few to overflow int64_t, so the loop needs no
  // check of its own. Leading zeros count towards the ten.
  if (Text.empty() || Text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (const char c : Text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > Max) return std::nullopt;
  return value;
}

// Dotted decimal arcs: "1.3.6.1.4.1.8743".
bool IsDottedIdentifier(std::string_view Text) {
  if (Text.empty() || Text.front() == '.' || Text.back() == '.') return false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    // Looking back at i - 1 is in range because a leading dot was refused above.
    if (c == '.' ? Text[i - 1] == '.' : c < '0' || c > '9') return false;
  }
  return true;
}

// Splits at commas and skips empty terms: "linkDown, , coldStart # note" gives linkDown and
// coldStart. The old terms are cleared first, so a value without a word leaves the rule with none.
std::string SetMatch(TRule& Rule, std::string_view Value) {
  Rule.Terms.clear();
  std::string_view terms = BeforeComment(Value);
  while (!terms.empty()) {
    const size_t comma = terms.find(',');
    const std::string_view term = Trim(terms.substr(0, comma));
    // After the last term there is no comma, so the rest is removed whole and the loop ends.
    terms.remove_prefix(comma == std::string_view::npos ? terms.size() : comma + 1);
    if (!term.empty()) Rule.Terms.emplace_back(term);
  }
  return Rule.Terms.empty() ? "match names no word" : "";
}

// Words split at blanks; a double-quoted word keeps its blanks; "#" outside quotes ends the value.
std::optional<std::vector<std::string>> SplitArguments(std::string_view Value) {
  std::vector<std::string> words;
  size_t i = 0;
  for (;;) {
    while (i < Value.size() && IsBlank(Value[i])) ++i;
    // "#" is tested only where a word would begin, so a#b stays one word.
    if (i == Value.size() || Value[i] == '#') return words;
    std::string word;
    while (i < Value.size() && !IsBlank(Value[i])) {
      // Quotes can open in the middle of a word and the pieces join: a"b c"d becomes the single
      // word ab cd, and "" alone gives an empty word. A missing closing quote yields nullopt,
      // which SetRun tells apart from an empty list.
      if (Value[i] == '"') {
        const size_t close = Value.find('"', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        word.append(Value, i + 1, close - i - 1);
        i = close + 1;
      } else {
        word += Value[i++];
      }
    }
    words.push_back(std::move(word));
  }
}

bool IsAbsoluteProgram(const std::string& Path) {
#if defined(_WIN32)
  // A drive letter needs a separator after its colon, because C:tool.exe is relative to the
  // current directory of that drive. Paths that start with two backslashes pass as well.
  const bool drive = Path.size() > 2 && Path[1] == ':' && (Path[2] == '\\' || Path[2] == '/');
  return drive || Path.starts_with("\\\\");
#else
  return Path.starts_with("/");
#endif
}

std::string SetRun(TRule& Rule, std::string_view Value) {
  auto words = SplitArguments(Value);
  if (!words) return "run has a double quote without its closing one";
  if (words->empty()) return "run names no program";
  if (!IsAbsoluteProgram(words->front())) return "run takes the program's absolute path first";
  // Program arguments are passed as NUL-terminated strings, so a NUL inside one would cut it
  // short.
  for (const std::string& word : *words)
    if (word.find('\0') != std::string::npos) return "run holds a NUL";
  Rule.Run = std::move(*words);
  return "";
}

std::string SetForward(TRule& Rule, std::string_view Value) {
  constexpr std::string_view udp = "syslog://", tcp = "syslog+tcp://";
  const std::string_view text = BeforeComment(Value);
  TForwardTarget target;
  std::string_view rest;
  if (text.size() > udp.size() && IsWord(text.substr(0, udp.size()), udp)) {
    rest = text.substr(udp.size());
  } else if (text.size() > tcp.size() && IsWord(text.substr(0, tcp.size()), tcp)) {
    target.Tcp = true;
    rest = text.substr(tcp.size());
  } else {
    return "forward takes syslog://HOST[:PORT] or syslog+tcp://HOST[:PORT]";
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view port;
  if (rest.starts_with("[")) {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) return "forward's [IPv6 address] lacks its \"]\"";
    target.Host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') return "forward takes syslog://HOST[:PORT] or syslog+tcp://HOST[:PORT]";
    if (!after.empty()) port = after.substr(1);
    if (!ParseAddress(target.Host) || !ParseAddress(target.Host)->V6) return "forward's [ ] hold no IPv6 address";
  } else {
    const size_t colon = rest.find(':');
    // A second colon means an unbracketed IPv6 address, where the port could not be told from the
    // last group.
    if (colon != std::string_view::npos && rest.find(':', colon + 1) != std::string_view::npos)
      return "forward's IPv6 address goes in brackets: syslog://[2001:db8::1]:514";
    target.Host = rest.substr(0, colon);
    if (colon != std::string_view::npos) port = rest.substr(colon + 1);
  }
  if (target.Host.empty()) return "forward names no host";
  for (const char c : target.Host)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == ':'))
      return "forward's host is no address or host name";
  // A trailing colon with no port is sent to Number too, which refuses the empty text. With no
  // colon at all, target.Port keeps its default.
  if (!port.empty() || rest.ends_with(":")) {
    const auto number = Number(port, 65535);
    if (!number || *number == 0) return "forward's port is a number from 1 to 65535";
    target.Port = static_cast<uint16_t>(*number);
  }
  Rule.Forward = std::move(target);
  return "";
}

std::string SetTimeout(TRule& Rule, std::string_view Value) {
  const auto time = ConfigurationTime(BeforeComment(Value));
  // ConfigurationTime accepts 0, so zero is refused here.
  if (!time || time->count() == 0) return "timeout takes a time from 1ms up to an hour (30s, 500ms, 2m)";
  Rule.TimeLimit = *time;
  return "";
}

struct TFacility {
  std::string_view Name;
  int Code;
};
// The numbers are syslog facility codes. The array's size is written out, so a new row needs it
// raised.
constexpr std::array<TFacility, 10> Facilities{{{"user", 1},
                                                {"daemon", 3},
                                                {"local0", 16},
                                                {"local1", 17},
                                                {"local2", 18},
                                                {"local3", 19},
                                                {"local4", 20},
                                                {"local5", 21},
                                                {"local6", 22},
                                                {"local7", 23}}};

}  // namespace

// Reads digits and an optional unit, with blanks allowed between them; a bare number means
// seconds. "2m" gives 2 * 60000 = 120000 ms, while "61m" gives 3660000 and is refused as over an
// hour.
std::optional<std::chrono::milliseconds> ConfigurationTime(std::string_view Text) {
  size_t digits = 0;
  while (digits < Text.size() && Text[digits] >= '0' && Text[digits] <= '9') ++digits;
  const std::string_view unit = Trim(Text.substr(digits));
  // Seven digits hold an hour in milliseconds and cannot overflow.
  const auto count = Number(Text.substr(0, digits), 9999999);
  if (!count) return std::nullopt;
  int64_t scale = 0;
  if (unit.empty() || IsWord(unit, "s"))
    scale = 1000;
  else if (IsWord(unit, "m"))
    scale = 60000;
  else if (IsWord(unit, "ms"))
    scale = 1;
  // A scale still at 0 means the unit was not recognised.
  if (scale == 0 || *count * scale > 3600000) return std::nullopt;
  return std::chrono::milliseconds(*count * scale);
}

std::string SetRuleKey(TRule& Rule, std::string_view Key, std::string_view Value) {
  if (IsWord(Key, "match")) return SetMatch(Rule, Value);
  if (IsWord(Key, "enterprise")) {
    const std::string_view text = BeforeComment(Value);
    if (!IsDottedIdentifier(text)) return "enterprise takes a dotted identifier (1.3.6.1.4.1.8743)";
    Rule.Enterprise = text;
    return "";
  }
  if (IsWord(Key, "specific")) {
    const auto number = Number(BeforeComment(Value), INT32_MAX);
    if (!number) return "specific takes a number from 0 to 2147483647";
    Rule.Specific = static_cast<int32_t>(*number);
    return "";
  }
  if (IsWord(Key, "sender")) {
    // The parse result is stored directly, so a value that fails leaves Sender empty, and that
    // emptiness selects the message. Severity works the same way.
    Rule.Sender = TAddressPrefix::Parse(BeforeComment(Value));
    return Rule.Sender ? "" : "sender takes an IPv4 or IPv6 address or prefix (192.0.2.0/24, 2001:db8::/32)";
  }
  if (IsWord(Key, "severity")) {
    Rule.Severity = SeverityNamed(BeforeComment(Value));
    return Rule.Severity ? "" : "severity takes critical, major, minor, warning, info or clear";
  }
  if (IsWord(Key, "run")) return SetRun(Rule, Value);
  if (IsWord(Key, "timeout")) return SetTimeout(Rule, Value);
  if (IsWord(Key, "forward")) return SetForward(Rule, Value);
  if (IsWord(Key, "facility")) {
    for (const TFacility& facility : Facilities)
      if (IsWord(BeforeComment(Value), facility.Name)) {
        Rule.Facility = facility.Code;
        return "";
      }
    return "facility takes local0 to local7, user or daemon";
  }
  return "unknown key";
}
